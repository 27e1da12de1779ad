#pragma once

#include <QStringList>

// A verixa-cli command. Each command's source file registers itself with a
// static CliCommand; main() dispatches on the first argument.
struct CliCommand {
    using Run = int (*)(const QStringList& args);

    CliCommand(const char* name, const char* usage, Run run);

    const char* name;
    const char* usage;
    Run run;
};
