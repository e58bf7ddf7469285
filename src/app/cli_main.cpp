// tamborix-cli: the loop engine without a display.
#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char kUsage[] =
    "Usage: tamborix-cli COMMAND [OPTIONS] ...\n"
    "\n"
    "Tamborix " TAMBORIX_VERSION_TEXT ", a pattern drum machine, without its window.\n"
    "\n"
    "Commands:\n"
    "  help                 show this text\n"
    "  version              print the program's version\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "help") == 0 || std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return argc < 2 ? 1 : 0;
  }
  const std::string command = argv[1];
  if (command == "version" || command == "--version") {
    std::printf("Tamborix %s\n", TAMBORIX_VERSION_TEXT);
    return 0;
  }
  std::fprintf(stderr, "tamborix-cli: unknown command '%s' (try 'tamborix-cli help')\n", command.c_str());
  return 1;
}
