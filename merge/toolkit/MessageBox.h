// The one seam through which every message box of the merge program is shown. The Qt layer
// installs a handler that shows a real box; tests install one that records the request and
// answers it.
#pragma once
#include <functional>
#include <string>

enum class MsgButtons { Ok, YesNo, YesNoCancel };
enum class MsgIcon { Error, Warning, Query, Information };
enum class MsgAnswer { Ok, Yes, No, Cancel };

struct MessageBoxRequest {
    void* owner = nullptr; // the owning window (a QWidget* in the Qt layer), or null
    std::string title;
    std::string text;
    MsgButtons buttons = MsgButtons::Ok;
    MsgIcon icon = MsgIcon::Error;
    int helpId = 0;
};

using MessageBoxHandler = std::function<MsgAnswer(const MessageBoxRequest&)>;

// Installs `handler` and returns the one it replaces. Without a handler every box is answered
// with the button that changes nothing: OK, No, or Cancel.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

MsgAnswer ShowMessageBox(const MessageBoxRequest& request);
