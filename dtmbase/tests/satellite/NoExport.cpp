// A library of the satellite's name that offers no registration.
extern "C" __attribute__((visibility("default"))) int DtmTestNotASatellite() {
    return 1;
}
