#pragma once

class Session;

// "РЕЗЕРВНАЯ КОПИЯ": asks for the file's name, offering a dated one in the working folder, writes
// the backup under a progress box that can cancel it, and says what it holds. A refusal (the
// output guard, a cancel, a failed write) throws AppError and leaves no file behind.
void SaveBackupCommand(Session &session);
