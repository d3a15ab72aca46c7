#pragma once
// The record of "kel.showDialog" (KelEventNames), which the window kit's dialog shows: a
// message, up to three buttons with their actions and an optional one-line input. The
// constructor gives a single right button "Close". CreateInfo and CreateError make the
// same record; callers pick the name that says what they mean. A record with ShowInput
// carries an InputAction.
#include <functional>
#include <string>
#include <utility>

namespace zarvo {

struct DialogBoxData {
    std::string DefaultInputText;
    std::function<void(const std::string&)> InputAction;
    std::function<void()> LeftButtonAction;
    std::string LeftButtonText;
    std::function<void()> MiddleButtonAction;
    std::string MiddleButtonText;
    std::function<void()> RightButtonAction;
    std::string RightButtonText = "Close";
    bool ShowInput = false;
    std::string Message;

    explicit DialogBoxData(std::string message) : Message(std::move(message)) {}

    static DialogBoxData CreateInfo(std::string message) { return DialogBoxData(std::move(message)); }
    static DialogBoxData CreateError(std::string message) { return DialogBoxData(std::move(message)); }
    static DialogBoxData CreateTextInput(std::string message, std::function<void(const std::string&)> onComplete,
                                         std::string rightButtonText) {
        DialogBoxData data(std::move(message));
        data.RightButtonText = std::move(rightButtonText);
        data.ShowInput = true;
        data.InputAction = std::move(onComplete);
        data.LeftButtonText = "Close";
        return data;
    }
};

}  // namespace zarvo
