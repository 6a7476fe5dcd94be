// The online user interface's COM server: its one class and the four exports.
#include "Sorrelin/server/onlinecontrol.h"

#include "platform/com/ComModule.h"

DTM_OBJECT_ENTRY((ControlClassEntry<kOnlineControl, CKorvanePyrel1Ctrl>()));

DTM_COM_SERVER_EXPORTS();
