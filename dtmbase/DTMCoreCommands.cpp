#include "dtmbase/DTMCoreImpl.h"

void CDTMCoreImpl::ExecuteCommand(CommandRequest* request) {
    switch (request->kind) {
    case COMMAND_EDIT_ACTION:
        ExecuteEditAction(request);
        break;
    case COMMAND_DOCUMENTATION:
        HandlePrintRequest(request);
        break;
    case COMMAND_DEVICE_METHOD:
        ExecuteMethod(request->text, request->methodCaller);
        break;
    case COMMAND_CLOSE_CONNECTION:
        CloseConnection();
        break;
    default:
        break;
    }
}
