// A shared object without the two table functions: not a plugin.
extern "C" __attribute__((visibility("default"))) int NotAPlugin() { return 0; }
