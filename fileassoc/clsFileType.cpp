/*
 * Writes and removes a file association under HKEY_CLASSES_ROOT through the shared registry
 * helpers. Register and UnRegisterSteps both check HasNames first. They then run every registry
 * step and fold the return codes into one StoreOutcome, so they do not stop at the first refusal.
 * Register saves the extension's earlier owner under the backup name before repointing the
 * extension, and UnRegisterSteps reads that name back to restore it.
 */
#include "fileassoc/clsFileType.h"

#include "common/Registry.h"
#include "common/core/OrvError.h"

namespace orv {

namespace {

constexpr char kSource[] = "OrvFileAcHandler.clsFileType";
constexpr uint32_t kEditFlagsConfirmOpen = 0x00010000;

// Collects whether the registry store refused any step. The steps themselves all run, as each
// change stands on its own; a missing key or value on removal is not a failure.
class StoreOutcome {
public:
    // From a write, any code other than kRegOk marks the outcome failed. Once false, it stays
    // false.
    void Wrote(int32_t code) { m_ok = m_ok && code == kRegOk; }
    // On removal only a corrupt store or an I/O failure counts, so removing a value or key that is
    // already gone still succeeds.
    void Removed(int32_t code) { m_ok = m_ok && code != kRegCorrupt && code != kRegIoFailed; }
    bool Ok() const { return m_ok; }

private:
    bool m_ok = true;
};

// Letter case is ignored by lower-casing both sides, so "JPEGFile" equals "jpegfile".
bool SameText(const QString& a, const QString& b) {
    return a.toLower() == b.toLower();
}

OrvError OutOfRange() {
    return OrvError(kErrSubscriptOutOfRange, FileAssocErrorText(kErrSubscriptOutOfRange), kSource);
}

} // namespace

bool clsFileType::AddAction(std::shared_ptr<clsAction> action) {
    if (!action) {
        throw OrvError(kErrObjectNotSet, FileAssocErrorText(kErrObjectNotSet), kSource);
    }
    m_actions.push_back(std::move(action));
    return false;
}

std::shared_ptr<clsAction> clsFileType::Action(int32_t Index) const {
    if (Index < 0 || Index >= ActionCount()) {
        throw OutOfRange();
    }
    return m_actions[static_cast<size_t>(Index)];
}

bool clsFileType::RemoveAction(int32_t Index) {
    if (Index < 0 || Index >= ActionCount()) {
        throw OutOfRange();
    }
    m_actions.erase(m_actions.begin() + Index);
    return false;
}

bool clsFileType::ClearActions() {
    m_actions.clear();
    return false;
}

// An empty name would make the extension key "." or, worse, the class key the root itself,
// whose subkeys Register and UnRegister clear.
bool clsFileType::HasNames() const {
    const auto blank = [](const QString& name) {
        // A name made only of backslashes, such as "\\", splits into no parts and is blank just
        // like an empty one.
        return name.split(u'\\', Qt::SkipEmptyParts).isEmpty();
    };
    return !blank(m_extension) && !blank(m_description);
}

bool clsFileType::IsRegistered() const {
    // The extension key's default value (empty value name) is compared. HasNames comes first, so a
    // blank extension never leads to reading the key ".".
    return HasNames() &&
           SameText(RegReadValue(HKEY_CLASSES_ROOT, u'.' + m_extension, QString()), m_description);
}

bool clsFileType::Register(const QString& BackupStringName) {
    if (!HasNames()) {
        return false;
    }
    const QString extKey = u'.' + m_extension;
    const QString& cls = m_description;
    StoreOutcome outcome;

    const QString previous = RegReadValue(HKEY_CLASSES_ROOT, extKey, QString());
    // The owner is backed up only when it is a different class. Registering twice therefore keeps
    // the first saved owner instead of overwriting it with this class's own name.
    if (!previous.isEmpty() && !SameText(previous, cls)) {
        outcome.Wrote(RegWriteValue(HKEY_CLASSES_ROOT, extKey, BackupStringName, kRegSz, previous));
    }
    outcome.Wrote(RegWriteValue(HKEY_CLASSES_ROOT, extKey, QString(), kRegSz, cls));

    // Verbs of an earlier registration must not survive this one.
    RegRemoveSubKeys(HKEY_CLASSES_ROOT, cls);
    // The value is written as an empty string when set. Otherwise it is removed, so a value left
    // by an earlier registration does not remain.
    if (m_alwaysShowExt) {
        outcome.Wrote(RegWriteValue(HKEY_CLASSES_ROOT, cls, QStringLiteral("AlwaysShowExt"), kRegSz,
                                    QString()));
    } else {
        outcome.Removed(RegRemoveValue(HKEY_CLASSES_ROOT, cls, QStringLiteral("AlwaysShowExt")));
    }
    // EditFlags is written as a DWORD in both cases: the flag constant when set, 0 when not.
    outcome.Wrote(RegWriteValue(HKEY_CLASSES_ROOT, cls, QStringLiteral("EditFlags"), kRegDword,
                                m_confirmOpenAfterDownload ? kEditFlagsConfirmOpen : 0u));
    outcome.Wrote(RegWriteValue(HKEY_CLASSES_ROOT, cls + QStringLiteral("\\DefaultIcon"), QString(),
                                kRegSz, m_defaultIcon));

    // Actions are written in list order. When several are default verbs, each overwrites the Shell
    // default value, so the last one's name is kept.
    for (const std::shared_ptr<clsAction>& action : m_actions) {
        if (action->IsDefaultVerb()) {
            outcome.Wrote(RegWriteValue(HKEY_CLASSES_ROOT, cls + QStringLiteral("\\Shell"),
                                        QString(), kRegSz, action->ActionName()));
        }
        const QString verb = cls + QStringLiteral("\\Shell\\") + action->ActionName();
        outcome.Wrote(RegWriteValue(HKEY_CLASSES_ROOT, verb + QStringLiteral("\\Command"),
                                    QString(), kRegSz, action->ApplicationPath()));
        // Without a DDE application no ddeexec key is written for the verb.
        if (action->DDEApplication().isEmpty()) {
            continue;
        }
        const QString dde = verb + QStringLiteral("\\ddeexec");
        outcome.Wrote(
            RegWriteValue(HKEY_CLASSES_ROOT, dde, QString(), kRegSz, action->DDEMessage()));
        outcome.Wrote(RegWriteValue(HKEY_CLASSES_ROOT, dde + QStringLiteral("\\Application"),
                                    QString(), kRegSz, action->DDEApplication()));
        outcome.Wrote(RegWriteValue(HKEY_CLASSES_ROOT, dde + QStringLiteral("\\IfExec"), QString(),
                                    kRegSz, action->DDEApplicationNotRunning()));
        outcome.Wrote(RegWriteValue(HKEY_CLASSES_ROOT, dde + QStringLiteral("\\Topic"), QString(),
                                    kRegSz, action->Topic()));
    }
    return outcome.Ok();
}

bool clsFileType::UnRegister(const QString& RestoreStringName) {
    // true deletes the extension key when no owner was saved and the key still points at this
    // class. The handler's UnRegisterAll passes false instead.
    return UnRegisterSteps(RestoreStringName, true);
}

bool clsFileType::UnRegisterSteps(const QString& restoreStringName, bool deleteUnownedExtension) {
    if (!HasNames()) {
        return false;
    }
    const QString extKey = u'.' + m_extension;
    const QString& cls = m_description;
    StoreOutcome outcome;

    // With an empty restore name nothing under the extension key changes; only the class is
    // removed below.
    if (!restoreStringName.isEmpty()) {
        const QString saved = RegReadValue(HKEY_CLASSES_ROOT, extKey, restoreStringName);
        // The saved owner becomes the default value again, and its backup value is then removed
        // below.
        if (!saved.isEmpty()) {
            outcome.Wrote(RegWriteValue(HKEY_CLASSES_ROOT, extKey, QString(), kRegSz, saved));
        } else if (deleteUnownedExtension &&
                   SameText(RegReadValue(HKEY_CLASSES_ROOT, extKey, QString()), cls)) {
            // One key delete: an extension key that has subkeys of its own stays.
            outcome.Removed(RegRemoveKey(HKEY_CLASSES_ROOT, extKey));
        }
        outcome.Removed(RegRemoveValue(HKEY_CLASSES_ROOT, extKey, restoreStringName));
    }
    // The subkeys are cleared first because a single key delete leaves a key that has subkeys in
    // place. Only the removal of the class key itself feeds the outcome.
    RegRemoveSubKeys(HKEY_CLASSES_ROOT, cls);
    outcome.Removed(RegRemoveKey(HKEY_CLASSES_ROOT, cls));
    return outcome.Ok();
}

} // namespace orv
