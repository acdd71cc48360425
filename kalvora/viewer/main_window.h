// The main window ">> Kalvora | Executable Demo": the 3D view, the frame
// slider and playback buttons, the parameter inputs, the seed and sampling
// buttons, the evidence photographs, and the idle function that plays the
// displayed list back.
#pragma once

#include <string>

class Fl_Button;
class Fl_Light_Button;
class Fl_Value_Input;
class Fl_Value_Slider;
class Fl_Widget;
class Fl_Window;
class Player_Gl_Window;

// Builds every widget of the main window (called once, before the command
// line is processed); framesPerSecond is 30 afterwards.
Fl_Window* buildMainWindow();
// The user-query window: built hidden at start-up, never shown.
Fl_Window* buildUserQueryWindow();

// After the displayed list changed: the slider spans the new list, the
// first frame is on screen (reset) or the frame on screen stays if it
// still exists (refresh). buildMainWindow installs the reset as the run
// control's playback reset.
void resetPlaybackView();
void refreshPlayback();

// FLTK idle function: advances playback by the elapsed time, carries out
// step requests, keeps the slider on the frame, redraws the 3D view.
void idleCallback(void* = nullptr);

// Start-up switches of main: axes and shadow off with their toggles, the
// slider on 1.
void resetViewSwitches();

// "Load Seed" once a file is chosen: the seed and its dataset; a failure
// shows its reason in a dialog.
void loadSeedFile(const std::string& name);

// "Load Samples" once a file is chosen: the pose-pair list, each pair
// rebuilt to the normal scale and centre, then shown from the frame on
// screen if it still exists.
void loadSamplesFile(const std::string& name);

// Callbacks (FLTK widget callbacks).
void buttonCallback(Fl_Widget* w, void* = nullptr);
void playbackCallback(Fl_Widget* w, void* = nullptr);
void frameSliderCallback(Fl_Widget* w = nullptr, void* = nullptr);
void fpsCallback(Fl_Widget* w = nullptr, void* = nullptr);
void targetSampleNumCallback(Fl_Widget* w = nullptr, void* = nullptr);
void threadNumCallback(Fl_Widget* w = nullptr, void* = nullptr);
void mcViewsCallback(Fl_Widget* w = nullptr, void* = nullptr);
void invalidJointToleranceCallback(Fl_Widget* w = nullptr, void* = nullptr);
void alphaCallback(Fl_Widget* w = nullptr, void* = nullptr);
void sigmaPCallback(Fl_Widget* w = nullptr, void* = nullptr);
void sigmaLCallback(Fl_Widget* w = nullptr, void* = nullptr);
void skeletonToggleCallback(Fl_Widget* w, void* = nullptr);
void axesToggleCallback(Fl_Widget* w, void* = nullptr);
void shadowToggleCallback(Fl_Widget* w, void* = nullptr);
void odePrimitivesToggleCallback(Fl_Widget* w, void* = nullptr);
void userQueryToggleCallback(Fl_Widget* w, void* = nullptr);
void aboutCallback(Fl_Widget* w, void* = nullptr);

// The widgets (valid after buildMainWindow).
extern Fl_Window* mainWindow;
extern Fl_Window* userQueryWindow;
extern Fl_Value_Input* targetSampleNumInput;
extern Fl_Value_Input* threadNumInput;
extern Fl_Light_Button* skeletonToggle;
extern Fl_Button* loadSeedButton;
extern Fl_Button* screenshotButton;
extern Fl_Button* stopButton;
extern Fl_Button* rewindButton;
extern Fl_Button* playButton;
extern Fl_Button* stepBackButton;
extern Fl_Button* stepForwardButton;
extern Fl_Button* fromHereButton;
extern Fl_Value_Input* mcViewsInput;
extern Fl_Value_Input* invalidJointToleranceInput;
extern Fl_Value_Input* alphaInput;
extern Fl_Value_Input* sigmaPInput;
extern Fl_Value_Input* sigmaLInput;
extern Fl_Light_Button* axesToggle;
extern Fl_Light_Button* shadowToggle;
extern Fl_Light_Button* userQueryToggle;
extern Fl_Light_Button* odePrimitivesToggle;
extern Fl_Button* aboutButton;
extern Fl_Button* exportObjButton;
extern Fl_Button* saveSamplesButton;
extern Fl_Button* loadSamplesButton;
extern Fl_Button* startSamplingButton;
extern Fl_Value_Slider* frameSlider;
extern Fl_Value_Input* fpsInput;
