#pragma once
// A list of file types, no two with the same extension (letter case ignored), registered or
// unregistered together.

#include "fileassoc/clsFileType.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace orv {

class clsAcHandler {
public:
    // Appends the file type; always false. OrvError 9000 "Dublicate Extensions not allowed" when
    // one with the same extension is present (nothing is added), 91 for a null file type.
    bool Add(std::shared_ptr<clsFileType> clsType);
    // The file type at the 0-based Index, or the one with the Extension (letter case ignored);
    // OrvError 9 when there is none.
    std::shared_ptr<clsFileType> FileType(int32_t Index) const;
    std::shared_ptr<clsFileType> FileType(const QString& Extension) const;
    int32_t Count() const { return static_cast<int32_t>(m_types.size()); }
    // Removes the file type at Index, moving later ones down; always false. OrvError 9 when
    // Index is outside the list.
    bool Remove(int32_t Index);
    // Register for each file type in list order. An error raised by one stops the loop and
    // reaches the caller; false when any file type reported false.
    bool RegisterAll(const QString& BackupStringName);
    // UnRegister for each file type, except that an extension without a saved owner keeps its
    // key. Errors and result as RegisterAll.
    bool UnRegisterAll(const QString& RestoreStringName);
    bool Clear();

private:
    std::vector<std::shared_ptr<clsFileType>> m_types;
};

} // namespace orv
