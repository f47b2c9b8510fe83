#pragma once

#include <QString>
#include <string>
#include <vector>

// The libraries write their messages in English, as the command line prints them. The window
// shows them in its own language: each message is matched against the shapes the libraries
// build ("%1: line %2: %3"), and the parts that are messages themselves are translated in turn.
// A message of no known shape is shown as it is; each line of a message is one message.
QString WindowMessage(const std::string& message);
QString WindowMessage(const QString& message);
inline QString WindowMessage(const char* message) { return WindowMessage(std::string(message)); }

// One shape: the English text with %1, %2, ... where the libraries put a file name, a number or
// another message, and its Japanese text (the source of its translation).
struct TMessageShape {
    const char* English;
    const char* Japanese;
    // One letter a placeholder in order: 'n' a number, 't' any text (a name, or a message that
    // is translated in turn), 'm' a message of a known shape. Empty: every placeholder is text.
    const char* Kinds;
};
const std::vector<TMessageShape>& MessageShapes();
