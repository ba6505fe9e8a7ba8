#include <cstdio>
#include <string>

#include "app/app.h"
#include "app/options.h"

int main(int argc, char** argv) {
  app::Options options;
  std::string error;
  if (!app::ParseOptions(argc, argv, options, error) || !app::ValidateOptions(options, error)) {
    std::fprintf(stderr, "pastime: %s\n", error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(app::UsageText(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("pastime %s\n", PASTIME_VERSION);
    return 0;
  }
  return app::RunApp(options, /*endProcess=*/true);
}
