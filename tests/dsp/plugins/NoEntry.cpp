// A library that is no plugin: it lacks the entry point.
extern "C" int notAPlugin() { return 1; }
