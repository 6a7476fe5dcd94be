// A library with resources compiled in and nothing else.
extern "C" __attribute__((visibility("default"))) int ResModuleAnswer() {
    return 42;
}
