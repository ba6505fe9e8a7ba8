#pragma once
// The desktop app: sets up the runtime and its subsystems from the options,
// registers the scenes found in the resources, and runs the frame loop, a
// scenario script or a content check.
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/options.h"
#include "engine/runtime.h"

namespace app {

// Returns the process exit code.
// endProcess: once everything worth keeping is on disk, the process ends
// there (see the end of RunApp) instead of returning.
int RunApp(const Options& options, bool endProcess = false);

// Called after every frame RunApp runs (its own loop, a script, an
// autoplay), once the frame is drawn: what the player saw for that frame.
// Tests watch the app through it.
void SetFrameObserver(std::function<void()> observer);

// Registers every scene document under <dir>/scenes (later dirs win).
int RegisterSceneFiles(engine::Runtime& rt, const std::vector<std::string>& resourceDirs);

// Loads and checks every scene and template under the resource dirs. Prints
// "file: json-path: what is wrong" lines; returns the number of bad files.
int CheckContent(const std::vector<std::string>& resourceDirs, std::ostream& out);
// Every text of a template or scene document whose box is too small for it,
// as "FILE: OBJECT/PATH: what": boxes are worked out from the rectangles on
// a 720 x 1280 design screen.
std::vector<std::string> TextFitReport(const nlohmann::json& doc, const std::string& file);

// Textures and sounds are read from the built-in resources (and overlays).
// Sound keys go through the sound manifest (sounds/sounds.json: "click" is
// sounds/click.wav); any other key is a resource path.
void UseResourceReaders();

// The built-in resource directory: $PASTIME_RES_DIR, else the build's.
std::string DefaultResourceDir();

}  // namespace app
