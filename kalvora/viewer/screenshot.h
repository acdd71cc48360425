// Screenshots of the 3D view.
#pragma once

class Fl_Widget;

void screenshotCallback(Fl_Widget* w, void* = nullptr);
