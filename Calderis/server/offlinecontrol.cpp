// The offline user interface's COM class and the server's exports.
#include "Calderis/server/offlinecontrol.h"

namespace {
[[maybe_unused]] const bool kClassAdded =
    (com::ThisComModule().AddClass(ControlClassEntry<kOfflineControl, CKorvanePyrel1Ctrl>()), true);
} // namespace

DTM_COM_SERVER_EXPORTS();
