#pragma once

#include <QtCore/QString>

#include <string>
#include <vector>

namespace Quillora::Tests {

// One ordered record of everything the controller and its fakes did, so a test can check the
// order of calls across the transcriber, the polisher and the callbacks.
struct EventLog {
    std::vector<std::string> lines;

    void add(const QString &line) { lines.push_back(line.toStdString()); }
    void clear() { lines.clear(); }
};

} // namespace Quillora::Tests
