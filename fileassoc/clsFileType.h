#pragma once
// One file extension with the class it is registered to, the class's icon, flags and verbs.
// Register points HKEY_CLASSES_ROOT\.<Extension> at the class <Description> and writes the class
// anew, saving the extension's previous owner in a named value; UnRegister puts that owner back
// and removes the class. Actions are shared objects, so an action changed after AddAction is
// registered as changed.

#include "fileassoc/FileAssocErrors.h"
#include "fileassoc/clsAction.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace orv {

class clsAcHandler;

class clsFileType {
public:
    // Icon location written as the class's default icon.
    const QString& DefaultIcon() const { return m_defaultIcon; }
    void SetDefaultIcon(const QString& value) { m_defaultIcon = value; }
    bool AlwaysShowExt() const { return m_alwaysShowExt; }
    void SetAlwaysShowExt(bool value) { m_alwaysShowExt = value; }
    bool ConfirmOpenAfterDownload() const { return m_confirmOpenAfterDownload; }
    void SetConfirmOpenAfterDownload(bool value) { m_confirmOpenAfterDownload = value; }

    // Appends the action; always false. A null action raises OrvError 91.
    bool AddAction(std::shared_ptr<clsAction> action);
    // The action at the 0-based Index; OrvError 9 when there is none.
    std::shared_ptr<clsAction> Action(int32_t Index) const;
    int32_t ActionCount() const { return static_cast<int32_t>(m_actions.size()); }
    // Removes the action at Index, moving later ones down; always false. OrvError 9 when Index
    // is outside the list.
    bool RemoveAction(int32_t Index);
    bool ClearActions();

    // The extension without its dot.
    const QString& Extension() const { return m_extension; }
    void SetExtension(const QString& value) { m_extension = value; }
    // The class name the extension points to (a key under HKEY_CLASSES_ROOT).
    const QString& Description() const { return m_description; }
    void SetDescription(const QString& value) { m_description = value; }

    // True when the extension's default value names Description, ignoring letter case.
    bool IsRegistered() const;
    // Writes the association. False when the extension or the class name is empty (nothing is
    // touched then) or when the registry store refused a change.
    bool Register(const QString& BackupStringName);
    // Restores the previous owner saved under RestoreStringName and removes the class. False in
    // the same cases as Register.
    bool UnRegister(const QString& RestoreStringName);

private:
    friend class clsAcHandler;

    bool HasNames() const;
    // The steps of UnRegister; without a saved owner the extension key is deleted only when
    // deleteUnownedExtension is set.
    bool UnRegisterSteps(const QString& restoreStringName, bool deleteUnownedExtension);

    QString m_defaultIcon;
    bool m_alwaysShowExt = false;
    bool m_confirmOpenAfterDownload = false;
    std::vector<std::shared_ptr<clsAction>> m_actions;
    QString m_extension;
    QString m_description;
};

} // namespace orv
