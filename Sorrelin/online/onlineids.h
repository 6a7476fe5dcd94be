// The numbers and text keys of the online user interface: what it passes to the DTM and what it
// shows.
#pragma once

#include "platform/base/Types.h"

namespace online {

// Every IParameterAccess call works on the online data set.
constexpr LONG kDataSetMode = 2;

// Steps of IParameterAccess::ManageEditSession.
constexpr LONG kSessionStartCheck = 0;
constexpr LONG kSessionCancelUpload = 1;
constexpr LONG kSessionUploadFailed = 11;
constexpr LONG kSessionViewShown = 12;
constexpr LONG kSessionValueWritten = 13;
constexpr const wchar_t* kCancelUploadKey = L"CancelConsistencyUpload";

// The notification the edit model hands its progress display to open it; never the DTM's.
constexpr int kNotifyStartCheck = 999;

// The toolbar's hidden action that does nothing.
constexpr LONG kActionNone = 12;

// Posted to the control's window by the print button; the control then sends the print request.
constexpr UINT kPrintMessage = 0x9020;
// The value of "PrintRequest" that asks for the online printout.
constexpr INT kPrintOnline = 3;

// Cyclic reads when the DTM names no period.
constexpr LONG kDefaultRefreshPeriodMs = 5000;

// The print button's icon in the deliverable's resources.
constexpr UINT kPrintIconResource = 202;
// The shared icon of the navigation tree button.
constexpr int kNavigationIcon = 20;

constexpr const wchar_t* kTextMessageTitle = L"ONLINEUI_MSGBOX_TITLE";
constexpr const wchar_t* kTextCannotClose = L"ONLINEUI_CANNOT_CLOSE_UI";
constexpr const wchar_t* kTextClose = L"BUTTON_LABEL_CLOSE";
constexpr const wchar_t* kTextShowNavigation = L"TOOLBAR_SHOW_NAV_TREE";
constexpr const wchar_t* kTextPrint = L"TOOLBAR_PRINT_UI";
constexpr const wchar_t* kTextLoading = L"ONLINE_CONSISTENCY_LOADING";
constexpr const wchar_t* kTextUploadStart = L"ONLINE_CONSISTENCY_START";
constexpr const wchar_t* kTextUploadInProgress = L"ONLINE_CONSISTENCY_INPROGRESS";
constexpr const wchar_t* kTextUploadSuccess = L"ONLINE_CONSISTENCY_SUCCESS";
constexpr const wchar_t* kTextUploadFailure = L"ONLINE_CONSISTENCY_FAILURE";
constexpr const wchar_t* kTextIdentityStart = L"ONLINE_CHECKING_IDENTITY_START";
constexpr const wchar_t* kTextIdentityEnd = L"ONLINE_CHECKING_IDENTITY_END";
constexpr const wchar_t* kTextUploadFailedMessage = L"ERROR_CREATING_ONLINE_CONSISTENCY";

} // namespace online
