// A library that loads but is no COM server: it lacks DllGetClassObject.
extern "C" __attribute__((visibility("default"))) int DtmTestNotAServer() {
    return 1;
}
