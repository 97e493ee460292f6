// The commands of nerlo-cli. Each returns the exit status; a failure has
// been reported on standard error by then.
#pragma once

class CliSession;

// CliNoteCommands.cpp
int RunList(CliSession& session);
int RunCat(CliSession& session);
int RunNew(CliSession& session);
int RunSave(CliSession& session);
// CliCryptCommands.cpp
int RunConvert(CliSession& session, bool encrypt);
int RunFingerprint(CliSession& session);
int RunSelfTest(CliSession& session);
// CliSearchCommands.cpp
int RunGrep(CliSession& session);
int RunVFolder(CliSession& session);
