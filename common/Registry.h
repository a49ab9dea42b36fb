#pragma once
// The registry store: a tree of keys under two roots, each key holding typed values, kept in one
// text file, $XDG_CONFIG_HOME/Orv View/registry.txt. Key and value names match regardless of
// letter case and keep the spelling they were created with; a SubKey is a path of key names
// separated by "\" ("" is the root itself). Every routine reads the file afresh, and every change
// is a locked read-modify-write that replaces the file atomically, so several running programs
// see each other's changes and never lose them (a RegistryBatch, below, makes many calls one
// such step). The routines never throw; they return the
// Windows registry result codes below.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <memory>

namespace orv {

// The two predefined roots.
inline constexpr uint32_t HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr uint32_t HKEY_CURRENT_USER = 0x80000001u;

// Value types: a string, raw bytes, a 32-bit little-endian number.
inline constexpr int32_t kRegSz = 1;
inline constexpr int32_t kRegBinary = 3;
inline constexpr int32_t kRegDword = 4;

// Result codes.
inline constexpr int32_t kRegOk = 0;
inline constexpr int32_t kRegNotFound = 2;
inline constexpr int32_t kRegAccessDenied = 5;  // deleting a key that has subkeys, or a root
inline constexpr int32_t kRegInvalidHandle = 6; // an unknown root
inline constexpr int32_t kRegInvalidParameter = 87;
inline constexpr int32_t kRegCorrupt = 1015;  // the file cannot be parsed; it is left as it is
inline constexpr int32_t kRegIoFailed = 1016; // the file cannot be read, locked or written

// The file that holds the store.
QString RegistryFilePath();

// ValueName of SubKey as text, "" when the key or the value cannot be read: a number as decimal
// with at least three digits ("007"), binary data as upper-case hexadecimal, anything else as
// text cut at its first NUL with spaces trimmed at both ends. ValueName "" is the default value.
QString RegReadValue(uint32_t Root, const QString& SubKey, const QString& ValueName);

// The names of the keys directly below SubKey, spelled as created, ordered regardless of letter
// case; empty when the key is missing.
QStringList RegSubKeyNames(uint32_t Root, const QString& SubKey);

// Writes ValueName of SubKey, creating the key and its parents when missing. Type kRegDword
// stores Value as a 32-bit number (4 bytes; a value that is not an integer from -2^31 to 2^32-1
// is refused with kRegInvalidParameter); type kRegSz stores the text with a terminating NUL
// counted in its length; any other type stores the text as a string without the NUL. Key names
// with control characters, and keys more than 512 levels below the root, are refused with
// kRegInvalidParameter (a file holding such a key counts as damaged: kRegCorrupt).
int32_t RegWriteValue(uint32_t Root, const QString& SubKey, const QString& ValueName, int32_t Type,
                      const QVariant& Value);

// Deletes one value; kRegNotFound when the key or the value is missing.
int32_t RegRemoveValue(uint32_t Root, const QString& SubKey, const QString& ValueName);

// Deletes one key with its values. A key that still has subkeys stays and gives
// kRegAccessDenied; a missing key gives kRegNotFound.
int32_t RegRemoveKey(uint32_t Root, const QString& SubKey);

// Deletes every subkey below SubKey, at any depth; the key itself and its values stay. False when
// the key is missing or the change could not be saved.
bool RegRemoveSubKeys(uint32_t Root, const QString& SubKey);

// Groups the routines' calls of this thread into one load and one atomic write of the file, for
// callers that make hundreds of changes at once. While the batch is open the thread reads and
// changes the store in memory, and other programs and threads wait for the lock it holds; the
// calls return the codes they would return one by one. When the file could not be locked or
// read, every change in the batch returns that failure and nothing is written. A batch opened
// inside another one of the same thread joins it.
class RegistryBatch {
public:
    RegistryBatch();
    // Commits when Commit has not been called.
    ~RegistryBatch();
    RegistryBatch(const RegistryBatch&) = delete;
    RegistryBatch& operator=(const RegistryBatch&) = delete;

    // Writes the changes (when there are any) and releases the lock: kRegOk, or the failure to
    // lock, read or write the file. Later calls go to the file again, one by one.
    int32_t Commit();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Steps the shell icon size of the current user up by one and back, the signal for a desktop to
// rebuild its icons. The size ends as it was, or "32" when it was missing or not a number.
void RefreshShellIcons();

} // namespace orv
