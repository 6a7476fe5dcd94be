// The notification ids of IUpdateUI::UpdateUI: the one table that the device model, the DTM base
// and the user interfaces share, with the data each notification carries.
#pragma once

#include "platform/base/Types.h"

// "DTMInfo" document.
constexpr LONG NOTIFY_DTM_INFO = 1;
// One parameter's value was read or written (data: the parameter id).
constexpr LONG NOTIFY_PARAMETER_VALUE_CHANGED = 100;
// One parameter's attribute or value changed (data: the parameter id).
constexpr LONG NOTIFY_PARAMETER_CHANGED = 110;
// Layout of the active view.
constexpr LONG NOTIFY_VIEW_LAYOUT = 120;
// Whole layout, after a parameter's read notifications ran.
constexpr LONG NOTIFY_LAYOUT = 130;
// Consistency upload: progress (percent as text), start, end ("success", "canceled", "error").
constexpr LONG NOTIFY_CONSISTENCY_PROGRESS = 140;
constexpr LONG NOTIFY_CONSISTENCY_STARTED = 141;
constexpr LONG NOTIFY_CONSISTENCY_FINISHED = 142;
// Identity check start and end.
constexpr LONG NOTIFY_IDENTITY_CHECK_STARTED = 150;
constexpr LONG NOTIFY_IDENTITY_CHECK_FINISHED = 151;
// Download and upload results ("Success", "Canceled", "Error").
constexpr LONG NOTIFY_DOWNLOAD_RESULT = 502;
constexpr LONG NOTIFY_UPLOAD_RESULT = 503;
// Communication error (data: the communication status byte).
constexpr LONG NOTIFY_COMMUNICATION_ERROR = 550;
// "ResponseCodeInfo" document.
constexpr LONG NOTIFY_RESPONSE_CODE_INFO = 551;
// Page of an edit action the DTM started itself (data: the "MethodPage" text), and its end (empty data).
constexpr LONG NOTIFY_EDIT_ACTION_PAGE = 1600;
constexpr LONG NOTIFY_EDIT_ACTIONS_ENDED = 1601;
// The list of observed parameters changed (empty data).
constexpr LONG NOTIFY_OBSERVED_PARAMETERS_CHANGED = 1700;
// Method dialog page (data: the "MethodPage" text), and the end of a method run (empty data).
constexpr LONG NOTIFY_METHOD_PAGE = 5000;
constexpr LONG NOTIFY_METHOD_ENDED = 5001;
