/*
 * Builds the main window and wires its controls to handlers that change global state shared with
 * the sampler and playback. buildMainWindow creates the widgets and stores each one in a global
 * pointer. The shared callbacks compare against these pointers to tell which control fired, and
 * several of them dereference the pointers, so the window must be built first. Button handlers
 * load seeds or samples, or run or continue the sampler. They then bring the frame slider and
 * evidence photos back in step through resetPlaybackView or refreshPlayback. idleCallback advances
 * playback on each idle turn and updates the photos only when that turn reports evidence updates.
 */
#include "viewer/main_window.h"

#include <iostream>
#include <string>

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Light_Button.H>
#include <FL/Fl_Value_Input.H>
#include <FL/Fl_Value_Slider.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>

#include "model/parameters.h"
#include "model/pose_files.h"
#include "model/skeleton_pair.h"
#include "platform/platform.h"
#include "sampler/app_globals.h"
#include "sampler/dataset_synthesis.h"
#include "sampler/run_control.h"
#include "viewer/evidence_photos.h"
#include "viewer/from_here.h"
#include "viewer/number_box.h"
#include "viewer/obj_export.h"
#include "viewer/parameter_inputs.h"
#include "viewer/playback.h"
#include "viewer/player_view.h"
#include "viewer/screenshot.h"

// Each pointer stays null until buildMainWindow sets it, and the null-checked helpers below rely
// on that before the window exists.
Fl_Window* mainWindow = nullptr;
Fl_Value_Input* targetSampleNumInput = nullptr;
Fl_Value_Input* threadNumInput = nullptr;
Fl_Light_Button* skeletonToggle = nullptr;
Fl_Button* loadSeedButton = nullptr;
Fl_Button* screenshotButton = nullptr;
Fl_Button* stopButton = nullptr;
Fl_Button* rewindButton = nullptr;
Fl_Button* playButton = nullptr;
Fl_Button* stepBackButton = nullptr;
Fl_Button* stepForwardButton = nullptr;
Fl_Button* fromHereButton = nullptr;
Fl_Value_Input* mcViewsInput = nullptr;
Fl_Value_Input* invalidJointToleranceInput = nullptr;
Fl_Value_Input* alphaInput = nullptr;
Fl_Value_Input* sigmaPInput = nullptr;
Fl_Value_Input* sigmaLInput = nullptr;
Fl_Light_Button* axesToggle = nullptr;
Fl_Light_Button* shadowToggle = nullptr;
Fl_Light_Button* userQueryToggle = nullptr;
Fl_Light_Button* odePrimitivesToggle = nullptr;
Fl_Button* aboutButton = nullptr;
Fl_Button* exportObjButton = nullptr;
Fl_Button* saveSamplesButton = nullptr;
Fl_Button* loadSamplesButton = nullptr;
Fl_Button* startSamplingButton = nullptr;
Fl_Value_Slider* frameSlider = nullptr;
Fl_Value_Input* fpsInput = nullptr;

namespace {

// Creates a NumberBox and handles it through its Fl_Value_Input base. Like every widget here, it
// joins whichever FLTK group is current when it is created.
Fl_Value_Input* valueInput(int x, int y, int w, int h, const char* label, double value,
                           Fl_Callback* callback) {
  Fl_Value_Input* input = new NumberBox(x, y, w, h, label);
  input->value(value);
  input->callback(callback);
  return input;
}

Fl_Light_Button* lightButton(int x, int y, int w, int h, const char* label, bool lit,
                             Fl_Callback* callback) {
  Fl_Light_Button* button = new Fl_Light_Button(x, y, w, h, label);
  button->align(FL_ALIGN_INSIDE);
  button->value(lit ? 1 : 0);
  button->callback(callback);
  return button;
}

// All five playback buttons share playbackCallback and sit 35 pixels wide on the row at y 665, so
// x positions 35 apart place them edge to edge.
Fl_Button* playbackButton(int x, const char* label) {
  Fl_Button* button = new Fl_Button(x, 665, 35, 25, label);
  button->labelsize(12);
  button->labeltype(FL_NORMAL_LABEL);
  button->callback(playbackCallback);
  return button;
}

// A parameter input after a change: the rule stores (and prints) the
// value, the input then shows what was stored.
void applyIntInput(Fl_Value_Input* input, int& param, int lo, int hi, const char* message) {
  // When applyIntParameter returns false the input is left as typed; only a true result makes it
  // show the stored value.
  if (applyIntParameter(input->value(), param, lo, hi, message, std::cout)) input->value(param);
}

void applyDecimalInput(Fl_Value_Input* input, double& param, double steps, const char* message) {
  if (applyDecimalParameter(input->value(), param, steps, message, std::cout)) input->value(param);
}

// Does nothing until buildMainWindow has created the slider.
void showFrameSlider(int maximum, int value) {
  if (!frameSlider) return;
  frameSlider->maximum(maximum);
  frameSlider->value(value);
  frameSlider->redraw();
}

void redrawView() {
  if (playerView) playerView->redraw();
}

// A refusal shown in the window, as the terminal has it.
void showNote(const std::string& text) {
  // fl_message_title applies to the next dialog only, so it is set right before each fl_alert.
  fl_message_title("Note");
  fl_alert("%s", text.c_str());
}

// fl_file_chooser returns static storage: keep a copy at once.
bool chooseFile(const char* message, const char* pattern, const char* initial, std::string& name) {
  // A null return means the chooser was cancelled, and name is then left untouched.
  const char* chosen = fl_file_chooser(message, pattern, initial);
  if (!chosen) return false;
  name = chosen;
  return true;
}

// Matches anywhere in the path, so any name containing .seed or .pp3d passes the checks below.
bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Controls placed beyond the window's edge cannot be seen: keep them out of
// the keyboard focus too, so Tab and Space never reach them.
void keepUnseenControlsFromFocus(Fl_Group* group, const Fl_Window* window) {
  // Only direct children of the group are tested. In the 1245 x 700 window, every control at x
  // 1415 or 1440 fails the right-edge test, while the evidence group (849 + 391 = 1240) stays
  // focusable.
  for (int i = 0; i < group->children(); ++i) {
    Fl_Widget* w = group->child(i);
    if (w->x() < 0 || w->y() < 0 || w->x() + w->w() > window->w() || w->y() + w->h() > window->h())
      w->clear_visible_focus();
  }
}

}  // namespace

Fl_Window* buildMainWindow() {
  mainWindow = new Fl_Window(1245, 700, ">> Kalvora | Executable Demo");
  Fl_Group* group = new Fl_Group(0, 0, 1245, 700);
  targetSampleNumInput = valueInput(100, 635, 80, 25, "# of samples:", parameters::mcmc::targetSampleNum,
                                    targetSampleNumCallback);
  threadNumInput =
      valueInput(100, 665, 80, 25, "# of threads:", parameters::mcmc::threadNum, threadNumCallback);
  skeletonToggle = lightButton(205, 635, 80, 25, "Skeleton", skeletonMode, skeletonToggleCallback);
  loadSeedButton = new Fl_Button(205, 665, 80, 25, "Load Seed");
  loadSeedButton->callback(buttonCallback);
  screenshotButton = new Fl_Button(425, 665, 90, 25, "Screenshot");
  screenshotButton->callback(screenshotCallback);
  stopButton = playbackButton(525, "@||");
  rewindButton = playbackButton(560, "@|<");
  playButton = playbackButton(595, "@>");
  stepBackButton = playbackButton(630, "-1");
  stepForwardButton = playbackButton(665, "+1");
  fromHereButton = new Fl_Button(725, 630, 120, 60, "Start sampling\nfrom here");
  fromHereButton->callback(buttonCallback);
  // The Fl_Group constructor made group current, so the evidence panel becomes one of its
  // children; after the panel calls end(), group is current again for the controls that follow.
  buildEvidencePhotos();

  // The research panel lies right of the window's edge: built and wired,
  // but out of reach of the mouse.
  mcViewsInput = valueInput(1440, 80, 80, 25, "MCV:", parameters::density::NumOfMCViews, mcViewsCallback);
  invalidJointToleranceInput =
      valueInput(1440, 120, 80, 30, "max\ninvalid\njoints ", parameters::mcmc::invalidJointTolerance,
                 invalidJointToleranceCallback);
  alphaInput = valueInput(1440, 160, 80, 30, "alpha:", parameters::density::alpha, alphaCallback);
  sigmaPInput = valueInput(1440, 200, 80, 30, "sigma_p:", parameters::density::sigma_P, sigmaPCallback);
  sigmaLInput = valueInput(1440, 240, 80, 30, "sigma_l:", parameters::density::sigma_L, sigmaLCallback);
  axesToggle = lightButton(1415, 280, 80, 25, "Axes", showAxes != 0, axesToggleCallback);
  shadowToggle = lightButton(1515, 560, 80, 25, "Shadow", showShadow != 0, shadowToggleCallback);
  // Shadow and User Query are also hidden outright; the other research controls are only
  // off-screen.
  shadowToggle->hide();
  userQueryToggle = lightButton(1515, 320, 80, 25, "User Query", false, userQueryToggleCallback);
  userQueryToggle->hide();
  odePrimitivesToggle =
      lightButton(1415, 360, 80, 25, "show ODE primitives ", showOdePrimitives, odePrimitivesToggleCallback);
  aboutButton = new Fl_Button(1415, 400, 80, 30, "About");
  aboutButton->align(FL_ALIGN_INSIDE);
  aboutButton->callback(aboutCallback);
  exportObjButton = new Fl_Button(1415, 440, 80, 30, "export obj");
  exportObjButton->callback(exportObjCallback);
  saveSamplesButton = new Fl_Button(1415, 480, 80, 30, "Save Samples");
  saveSamplesButton->callback(buttonCallback);
  loadSamplesButton = new Fl_Button(1415, 520, 80, 30, "Load Samples");
  loadSamplesButton->callback(buttonCallback);
  startSamplingButton = new Fl_Button(1415, 640, 80, 30, "Start Sampling");
  startSamplingButton->callback(buttonCallback);
  // Closing group makes the window current again, so the player view, slider and FPS input below
  // become window children and escape the focus pass.
  group->end();
  keepUnseenControlsFromFocus(group, mainWindow);

  playerView = new Player_Gl_Window(5, 5, 840, 620);
  playerView->box(FL_DOWN_FRAME);
  playerView->labeltype(FL_NO_LABEL);
  frameSlider = new Fl_Value_Slider(315, 635, 400, 20);
  frameSlider->type(FL_HOR_NICE_SLIDER);
  // This is only a starting range; showFrameSlider later sets the maximum to the number of
  // displayed pairs.
  frameSlider->bounds(1, 1);
  frameSlider->step(1);
  frameSlider->callback(frameSliderCallback);
  fpsInput = new NumberBox(370, 665, 40, 25, "FPS");
  fpsInput->minimum(0);
  fpsInput->value(30);
  fpsInput->callback(fpsCallback);
  mainWindow->end();
  // Called once by hand so that framesPerSecond starts at the input's 30 before any edit.
  fpsCallback(fpsInput);
  playbackResetHook = resetPlaybackView;
  return mainWindow;
}

// Both functions pass the pair count to playback and show the frame it returns; they differ only
// in which playback call they make.
void resetPlaybackView() {
  int n = static_cast<int>(displayedPairs.size());
  showFrameSlider(n, playbackReset(n));
}

void refreshPlayback() {
  int n = static_cast<int>(displayedPairs.size());
  showFrameSlider(n, playbackRefresh(n));
}

// Clears each flag together with its button so that the toggles match what is drawn, and puts the
// slider back on frame 1.
void resetViewSwitches() {
  showAxes = 0;
  showShadow = 0;
  if (axesToggle) axesToggle->value(0);
  if (shadowToggle) shadowToggle->value(0);
  if (frameSlider) frameSlider->value(1);
}

void idleCallback(void*) {
  IdleTurn turn = playbackIdleTurn();
  // Photos are recomputed only on turns that report evidence updates, not on every idle call.
  if (turn.evidenceUpdates > 0) updateEvidencePhotos();
  if (frameSlider) frameSlider->value(turn.sliderValue);
  redrawView();
}

namespace {

void loadSeedPressed() {
  std::string name;
  if (!chooseFile("Select a seed file", "*.seed", "./wrestling/wrestling1.seed", name)) return;
  loadSeedFile(name);
}

void loadSamplesPressed() {
  std::string name;
  if (!chooseFile("Select filename", "*.pp3d", ".", name)) return;
  loadSamplesFile(name);
}

void saveSamplesPressed() {
  // Written as displayed: rebuilding SkeletonPairs would renormalise them.
  std::string name;
  // saveUnderDefaultName fills name, which is printed on failure as well as on success.
  if (saveUnderDefaultName(displayedPairs, name))
    std::cout << "save " << displayedPairs.size() << " pose-pairs to " << name << std::endl;
  else
    std::cout << "Fail to save " << name << std::endl;
  redrawView();
}

void fromHerePressed() {
  // Read once before any sampling, so the cut point is the frame on screen when the button was
  // pressed.
  const int f = currentFrame;
  const std::uint32_t now = kv::processMillis();
  FromHereAction action = decideFromHere(displayedPairs.size(), f, annotationsA.size(),
                                         mcmcSampler.chain.size(), now - lastRunClock);
  switch (action) {
    case FromHereAction::Nothing:
      return;
    case FromHereAction::FreshRun: {
      std::string refusal;
      // A refusal appears only when runSampling supplies text. The clock is restamped even after a
      // failed run, so another press within a second takes the Skipped path.
      if (!runSampling(&refusal) && !refusal.empty()) showNote(refusal);
      lastRunClock = kv::processMillis();
      // Falls through so that a fresh run also resets playback and the photos.
      [[fallthrough]];
    }
    case FromHereAction::FreshSkipped:
      resetPlaybackView();
      updateEvidencePhotos();
      return;
    case FromHereAction::Continue:
    case FromHereAction::ContinueSkipped: {
      // Any change that sample() makes to seedPair is undone afterwards, so continuing leaves the
      // seed for the next fresh run as it was.
      SkeletonPair saved = seedPair;
      if (action == FromHereAction::Continue) {
        // Keeps frames 0..f, so with f = 4 all three chain lists are cut to 5 entries and stay the
        // same length.
        std::size_t keep = static_cast<std::size_t>(f) + 1;
        if (mcmcSampler.chain.size() > keep) {
          mcmcSampler.chain.resize(keep);
          mcmcSampler.chainDensity.resize(keep);
          mcmcSampler.chainEvidence.resize(keep);
        }
        // The target counts the kept frames: 5 kept with targetSampleNum 100 asks for 105, which
        // is 100 new samples.
        int target = static_cast<int>(mcmcSampler.chain.size()) + parameters::mcmc::targetSampleNum;
        displayedPairs = mcmcSampler.sample(seedPair, target);
        lastRunClock = kv::processMillis();
      }
      seedPair = saved;
      refreshPlayback();
      updateEvidencePhotos();
      redrawView();
      return;
    }
  }
}

void startSamplingPressed() {
  // Unlike the From-here path, a press within a second still resets playback.
  if (runAllowed(kv::processMillis(), lastRunClock)) {
    runSampling();
    lastRunClock = kv::processMillis();
  }
  resetPlaybackView();
}

}  // namespace

void loadSeedFile(const std::string& name) {
  // Names without .seed skip loading and only redraw; a failed load shows its reason and leaves
  // playback as it was.
  if (contains(name, ".seed")) {
    std::string why;
    if (!loadSeedDataset(name, &why)) {
      showNote("\nFail to load data! \n\n" + why + "\n");
      return;
    }
    resetPlaybackView();
  }
  redrawView();
}

void loadSamplesFile(const std::string& name) {
  if (contains(name, ".pp3d")) {
    if (!loadPP3D(name, displayedPairs)) std::cout << "Fail to load " << name << std::endl;
    // Each pair is rebuilt as a SkeletonPair, with false as the third argument, and its joints are
    // written back, so the display holds the joints that SkeletonPair produces.
    for (SkeletonPairJoints& entry : displayedPairs) {
      SkeletonPair pair(entry.first, entry.second, false);
      entry.first = pair.personA.joints;
      entry.second = pair.personB.joints;
    }
    // Only names containing salsa_merged are converted, and the converted pairs are then written
    // out through outputSynthesizedData.
    if (contains(name, "salsa_merged")) {
      displayedPairs = convertSalsaToMySkeleton(displayedPairs);
      outputSynthesizedData(displayedPairs, name);
    }
    refreshPlayback();
  }
  redrawView();
}

void buttonCallback(Fl_Widget* w, void*) {
  commitFocusedNumberBox();
  if (w == loadSeedButton)
    loadSeedPressed();
  else if (w == loadSamplesButton)
    loadSamplesPressed();
  else if (w == fromHereButton)
    fromHerePressed();
  else if (w == saveSamplesButton)
    saveSamplesPressed();
  else if (w == startSamplingButton)
    startSamplingPressed();
}

void playbackCallback(Fl_Widget* w, void*) {
  if (w == playButton)
    pressPlaybackButton(PlaybackButton::Play);
  else if (w == stepBackButton)
    pressPlaybackButton(PlaybackButton::StepBack);
  else if (w == stepForwardButton)
    pressPlaybackButton(PlaybackButton::StepForward);
  else if (w == stopButton)
    pressPlaybackButton(PlaybackButton::Stop);
  else if (w == rewindButton)
    pressPlaybackButton(PlaybackButton::Rewind);
}

void frameSliderCallback(Fl_Widget*, void*) {
  playbackSliderMoved(frameSlider->value());
  updateEvidencePhotos();
  // Fl::flush draws pending redraws at once, so the frame and photos follow the slider while it is
  // being dragged.
  Fl::flush();
}

void fpsCallback(Fl_Widget*, void*) {
  framesPerSecond = fpsInput->value();
  redrawView();
}

// Each integer callback passes its own bounds and printed prefix to the shared rule: 1 to 100000
// samples, 1 to 32 threads, 0 to 10000 views and 0 to 34 invalid joints.
void targetSampleNumCallback(Fl_Widget*, void*) {
  applyIntInput(targetSampleNumInput, parameters::mcmc::targetSampleNum, 1, 100000,
                "parameters::mcmc::targetSampleNum = ");
}

void threadNumCallback(Fl_Widget*, void*) {
  applyIntInput(threadNumInput, parameters::mcmc::threadNum, 1, 32, "parameters::mcmc::threadNum = ");
}

void mcViewsCallback(Fl_Widget*, void*) {
  applyIntInput(mcViewsInput, parameters::density::NumOfMCViews, 0, 10000,
                "parameters::density::NumOfMCViews = ");
}

void invalidJointToleranceCallback(Fl_Widget*, void*) {
  applyIntInput(invalidJointToleranceInput, parameters::mcmc::invalidJointTolerance, 0, 34,
                "parameters::mcmc::invalidJointTolerance = ");
}

// The decimal inputs pass a steps value instead of bounds: 10 for alpha and 1000 for each sigma.
void alphaCallback(Fl_Widget*, void*) {
  applyDecimalInput(alphaInput, parameters::density::alpha, 10, "parameters::density::alpha = ");
}

void sigmaPCallback(Fl_Widget*, void*) {
  applyDecimalInput(sigmaPInput, parameters::density::sigma_P, 1000, "parameters::density::sigma_P = ");
}

void sigmaLCallback(Fl_Widget*, void*) {
  applyDecimalInput(sigmaLInput, parameters::density::sigma_L, 1000, "parameters::density::sigma_L = ");
}

void skeletonToggleCallback(Fl_Widget* w, void*) {
  skeletonMode = static_cast<Fl_Light_Button*>(w)->value() != 0;
  redrawView();
}

void axesToggleCallback(Fl_Widget* w, void*) {
  // showAxes and showShadow are stored as 0 or 1, the same form resetViewSwitches writes back.
  showAxes = static_cast<Fl_Light_Button*>(w)->value() ? 1 : 0;
  redrawView();
}

void shadowToggleCallback(Fl_Widget* w, void*) {
  showShadow = static_cast<Fl_Light_Button*>(w)->value() ? 1 : 0;
  redrawView();
}

void odePrimitivesToggleCallback(Fl_Widget* w, void*) {
  showOdePrimitives = static_cast<Fl_Light_Button*>(w)->value() != 0;
  redrawView();
}

void userQueryToggleCallback(Fl_Widget*, void*) { redrawView(); }

void aboutCallback(Fl_Widget*, void*) { fl_message_title("About the software"); }
