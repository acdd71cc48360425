/*
 * Checks that a body model loaded from the data folder really draws pixels: a small OpenGL window
 * clears to black, draws one chosen layer in white and counts every non-black pixel into
 * drawnPixels. The test poses two people, one at the rest pose lowered by 0.1 and one moved off
 * screen. It then asks drawLayer for parts, proxies and the NoPerson layer in turn, each time
 * waiting for a fresh draw.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Gl_Window.H>
#include <FL/gl.h>

#include "model/body_model.h"

namespace {

// Draws one body-model layer in plain colours and counts the pixels that
// differ from the black background.
class BodyDrawingWindow : public Fl_Gl_Window {
public:
    BodyDrawingWindow(BodyModel& model) : Fl_Gl_Window(160, 160, "body drawing"), model_(model)
    {
        mode(FL_RGB | FL_DOUBLE | FL_DEPTH);
    }

    enum Layer { Parts, Proxies, NoPerson };
    Layer layer = Parts;
    int drawnPixels = -1;

    void draw() override
    {
        // pixel_w and pixel_h give the framebuffer size, which can exceed the window size on
        // scaled screens.
        glViewport(0, 0, pixel_w(), pixel_h());
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // A 2-unit square view, so the body's pose coordinates land on screen directly.
        glOrtho(-1.0, 1.0, -1.0, 1.0, -10.0, 10.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_LIGHTING);
        glEnable(GL_DEPTH_TEST);
        glColor3f(1, 1, 1);
        if (layer == Parts)
            model_.drawBodyParts(0);
        else if (layer == Proxies)
            model_.drawOdePrimitives(0);
        else
            model_.drawBodyParts(2);
        // Finish drawing before reading back, so the count sees every pixel.
        glFinish();
        std::vector<unsigned char> rgb(3 * pixel_w() * pixel_h());
        // Rows are packed without padding, matching the 3 * w * h buffer.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, pixel_w(), pixel_h(), GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        int count = 0;
        for (size_t i = 0; i < rgb.size(); i += 3)
            if (rgb[i] || rgb[i + 1] || rgb[i + 2])
                ++count;
        drawnPixels = count;
    }

private:
    BodyModel& model_;
};

int drawLayer(BodyDrawingWindow& window, BodyDrawingWindow::Layer layer)
{
    window.layer = layer;
    // -1 means no draw has happened yet; the loop waits at most 100 x 0.05 s = 5 s for one.
    window.drawnPixels = -1;
    window.redraw();
    for (int i = 0; i < 100 && window.drawnPixels < 0; ++i)
        Fl::wait(0.05);
    return window.drawnPixels;
}

}  // namespace

TEST(BodyDrawing, PartsAndProxiesReachTheScreen)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    // Loading the model must print nothing.
    testing::internal::CaptureStdout();
    BodyModel model(std::string(KALVORA_DATA_DIR) + "/parts");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    std::vector<Point3> a;
    for (int k = 0; k < 17; ++k)
        a.push_back(Point3(model.restPose[0][k].x, model.restPose[0][k].y - 0.1, model.restPose[0][k].z));
    std::vector<Point3> b = a;
    for (Point3& p : b)
        p.x += 5.0;  // out of view
    model.updateBodyModel(a, b);

    BodyDrawingWindow window(model);
    window.show();
    const int parts = drawLayer(window, BodyDrawingWindow::Parts);
    const int proxies = drawLayer(window, BodyDrawingWindow::Proxies);
    const int none = drawLayer(window, BodyDrawingWindow::NoPerson);
    window.hide();
    Fl::wait(0.0);

    // The body spans about 1.3 of the 2-unit view: hundreds of pixels.
    EXPECT_GT(parts, 500);
    EXPECT_GT(proxies, 500);
    EXPECT_EQ(none, 0);
}
