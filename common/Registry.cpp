#include "common/Registry.h"

#include "common/Files.h"
#include "common/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>
#include <QSaveFile>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace orv {

namespace {

// How long a change waits for another program's change to finish before giving up.
constexpr int kLockTimeoutMs = 10000;

struct RegValue {
    QString name; // spelling as first written
    uint32_t type = 1;
    QByteArray data;
};

// One key; values and subkeys are keyed by their case-folded names, so lookups ignore letter
// case and the file lists them in a stable order.
struct RegKey {
    QString name;
    std::map<QString, RegValue> values;
    std::map<QString, std::unique_ptr<RegKey>> subKeys;
};

struct RootEntry {
    uint32_t handle;
    const char* name;
};

constexpr RootEntry kRoots[] = {{HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT"},
                                {HKEY_CURRENT_USER, "HKEY_CURRENT_USER"}};

QString Fold(const QString& name) {
    return name.toCaseFolded();
}

// The whole store: one key tree per root, in the order of kRoots.
struct Store {
    RegKey roots[std::size(kRoots)];

    RegKey* Root(uint32_t handle) {
        for (size_t i = 0; i < std::size(kRoots); ++i) {
            if (kRoots[i].handle == handle) {
                return &roots[i];
            }
        }
        return nullptr;
    }
};

QStringList SplitPath(const QString& subKey) {
    return subKey.split(u'\\', Qt::SkipEmptyParts);
}

// The deepest a key may lie below its root. The store is written, read and freed by walks
// that go down one call per level, so a file naming keys of unbounded depth could otherwise
// exhaust the stack; the bound is the one the Windows registry itself keeps.
constexpr qsizetype kMaxKeyDepth = 512;

bool ValidKeyName(const QString& name) {
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
            return false;
        }
    }
    return true;
}

RegKey* FindKey(RegKey* key, const QStringList& parts) {
    for (const QString& part : parts) {
        const auto it = key->subKeys.find(Fold(part));
        if (it == key->subKeys.end()) {
            return nullptr;
        }
        key = it->second.get();
    }
    return key;
}

RegKey* CreateKey(RegKey* key, const QStringList& parts) {
    for (const QString& part : parts) {
        std::unique_ptr<RegKey>& child = key->subKeys[Fold(part)];
        if (!child) {
            child = std::make_unique<RegKey>();
            child->name = part;
        }
        key = child.get();
    }
    return key;
}

// ---- File format -------------------------------------------------------------------------
// Line based, UTF-8, in the manner of an exported registry:
//   [HKEY_CLASSES_ROOT\.jpg]              a key (every key of the tree gets its own header)
//   @=sz:"OrvViewImage.JPG\0"             the default value, a string with its stored NUL
//   "EditFlags"=dword:00010000            a named 32-bit number
//   "Data"=hex(3):0a,ff                   any other type as its raw bytes
// Quoted texts escape \ " and control characters (\0 \t \n \r \xHH). Lines starting with ";"
// and blank lines are comments.

const char kHeader[] = "; Orv View registry store. Keys in [brackets], values as "
                       "\"name\" or @ (default) = sz:\"text\", dword:hex or hex(type):bytes.\n";

QString Escape(const QString& text) {
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'"') {
            out += u'\\';
            out += c;
        } else if (u == 0) {
            out += QStringLiteral("\\0");
        } else if (u == u'\t') {
            out += QStringLiteral("\\t");
        } else if (u == u'\n') {
            out += QStringLiteral("\\n");
        } else if (u == u'\r') {
            out += QStringLiteral("\\r");
        } else if (u < 0x20 || u == 0x7F) {
            out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    out += u'"';
    return out;
}

// Reads a quoted text starting at pos (on the opening quote); pos ends after the closing quote.
std::optional<QString> Unescape(const QString& line, qsizetype& pos) {
    if (pos >= line.size() || line[pos] != u'"') {
        return std::nullopt;
    }
    QString out;
    for (++pos; pos < line.size(); ++pos) {
        const QChar c = line[pos];
        if (c == u'"') {
            ++pos;
            return out;
        }
        if (c != u'\\') {
            out += c;
            continue;
        }
        if (++pos >= line.size()) {
            return std::nullopt;
        }
        switch (line[pos].unicode()) {
        case u'\\':
        case u'"':
            out += line[pos];
            break;
        case u'0':
            out += QChar(u'\0');
            break;
        case u't':
            out += u'\t';
            break;
        case u'n':
            out += u'\n';
            break;
        case u'r':
            out += u'\r';
            break;
        case u'x': {
            bool ok = false;
            const ushort code = line.mid(pos + 1, 2).toUShort(&ok, 16);
            if (!ok || pos + 2 >= line.size()) {
                return std::nullopt;
            }
            out += QChar(code);
            pos += 2;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// The first four bytes as a little-endian number; missing bytes count as 0.
uint32_t DwordOf(const QByteArray& data) {
    uint32_t n = 0;
    for (qsizetype i = 0; i < 4 && i < data.size(); ++i) {
        n |= uint32_t(uchar(data[i])) << (8 * i);
    }
    return n;
}

QString FormatData(const RegValue& value) {
    if (value.type == 1 && QString::fromUtf8(value.data).toUtf8() == value.data) {
        return QStringLiteral("sz:") + Escape(QString::fromUtf8(value.data));
    }
    if (value.type == 4 && value.data.size() == 4) {
        return QStringLiteral("dword:%1").arg(DwordOf(value.data), 8, 16, QLatin1Char('0'));
    }
    return QStringLiteral("hex(%1):").arg(value.type) + QString::fromLatin1(value.data.toHex(','));
}

std::optional<RegValue> ParseData(const QString& text) {
    RegValue value;
    if (text.startsWith(QStringLiteral("sz:"))) {
        qsizetype pos = 3;
        const std::optional<QString> s = Unescape(text, pos);
        if (!s || pos != text.size()) {
            return std::nullopt;
        }
        value.type = 1;
        value.data = s->toUtf8();
        return value;
    }
    if (text.startsWith(QStringLiteral("dword:"))) {
        const QString digits = text.mid(6);
        bool ok = false;
        const uint32_t n = digits.toUInt(&ok, 16);
        if (!ok || digits.size() != 8) {
            return std::nullopt;
        }
        value.type = 4;
        for (int shift = 0; shift < 32; shift += 8) {
            value.data.append(char((n >> shift) & 0xFF));
        }
        return value;
    }
    if (text.startsWith(QStringLiteral("hex("))) {
        const qsizetype close = text.indexOf(QStringLiteral("):"));
        bool ok = false;
        value.type = close < 0 ? 0 : text.mid(4, close - 4).toUInt(&ok);
        if (!ok) {
            return std::nullopt;
        }
        const QString bytes = text.mid(close + 2);
        if (!bytes.isEmpty()) {
            for (const QString& byte : bytes.split(u',')) {
                const uint b = byte.toUInt(&ok, 16);
                if (!ok || byte.size() != 2) {
                    return std::nullopt;
                }
                value.data.append(char(b));
            }
        }
        return value;
    }
    return std::nullopt;
}

void WriteKey(const RegKey& key, const QString& path, bool isRoot, QString& out) {
    if (!isRoot || !key.values.empty()) {
        out += u'[' + path + QStringLiteral("]\n");
    }
    for (const auto& [folded, value] : key.values) {
        out += (value.name.isEmpty() ? QStringLiteral("@") : Escape(value.name)) + u'=' +
               FormatData(value) + u'\n';
    }
    for (const auto& [folded, child] : key.subKeys) {
        WriteKey(*child, path + u'\\' + child->name, false, out);
    }
}

QByteArray Serialize(Store& store) {
    QString out = QString::fromLatin1(kHeader);
    for (size_t i = 0; i < std::size(kRoots); ++i) {
        WriteKey(store.roots[i], QString::fromLatin1(kRoots[i].name), true, out);
    }
    return out.toUtf8();
}

// Nullopt when any line is malformed: the file is then left alone rather than rewritten
// without the lines that could not be understood. A byte-order mark left by an editor is skipped.
std::optional<Store> Parse(QByteArray content) {
    if (content.startsWith("\xEF\xBB\xBF")) {
        content.remove(0, 3);
    }
    Store store;
    RegKey* current = nullptr;
    for (QByteArray raw : content.split('\n')) {
        if (raw.endsWith('\r')) {
            raw.chop(1);
        }
        const QString line = QString::fromUtf8(raw);
        if (line.trimmed().isEmpty() || line.startsWith(u';')) {
            continue;
        }
        if (line.startsWith(u'[')) {
            if (!line.endsWith(u']')) {
                return std::nullopt;
            }
            const QStringList parts = line.mid(1, line.size() - 2).split(u'\\');
            RegKey* root = nullptr;
            for (size_t i = 0; i < std::size(kRoots); ++i) {
                if (parts.first() == QLatin1String(kRoots[i].name)) {
                    root = &store.roots[i];
                }
            }
            const QStringList names = parts.mid(1);
            if (!root || names.size() > kMaxKeyDepth || names.contains(QString()) ||
                !std::all_of(names.begin(), names.end(), ValidKeyName)) {
                return std::nullopt;
            }
            current = CreateKey(root, names);
            continue;
        }
        if (!current) {
            return std::nullopt;
        }
        QString name;
        qsizetype pos = 0;
        if (line.startsWith(u'@')) {
            pos = 1;
        } else {
            const std::optional<QString> quoted = Unescape(line, pos);
            if (!quoted) {
                return std::nullopt;
            }
            name = *quoted;
        }
        if (pos >= line.size() || line[pos] != u'=') {
            return std::nullopt;
        }
        std::optional<RegValue> value = ParseData(line.mid(pos + 1));
        if (!value) {
            return std::nullopt;
        }
        value->name = name;
        current->values[Fold(name)] = std::move(*value);
    }
    return store;
}

// ---- Access to the file ------------------------------------------------------------------

// The store as the file holds it now; an empty store when there is no file yet. Sets code to
// kRegIoFailed or kRegCorrupt when the file exists but cannot be used.
std::optional<Store> Load(int32_t& code) {
    QByteArray content;
    FileProblem problem = FileProblem::None;
    if (!ReadRegularTextFile(RegistryFilePath(), kTextFileMaxBytes, content, &problem)) {
        if (problem == FileProblem::Missing) {
            return Store{};
        }
        code = kRegIoFailed;
        return std::nullopt;
    }
    std::optional<Store> store = Parse(content);
    if (!store) {
        code = kRegCorrupt;
    }
    return store;
}

// Serialises the changes of this program's threads, which one lock file does not tell apart.
QMutex& ThreadLock() {
    static QMutex lock;
    return lock;
}

// Replaces the file with the store in one step.
int32_t Save(Store& store) {
    QSaveFile out(RegistryFilePath());
    if (!out.open(QIODevice::WriteOnly) || out.write(Serialize(store)) < 0 || !out.commit()) {
        return kRegIoFailed;
    }
    return kRegOk;
}

// Both locks and the store as it was when they were taken; used by one change, or held by a
// batch for all of its changes.
struct LockedStore {
    QMutexLocker<QMutex> threadGuard{&ThreadLock()};
    std::unique_ptr<QLockFile> fileLock;
    std::optional<Store> store;
    int32_t code = kRegOk; // why the store could not be had
    bool changed = false;

    LockedStore() {
        const QString path = RegistryFilePath();
        fileLock = std::make_unique<QLockFile>(path + QStringLiteral(".lock"));
        if (!QDir().mkpath(QFileInfo(path).path()) || !fileLock->tryLock(kLockTimeoutMs)) {
            code = kRegIoFailed;
            return;
        }
        store = Load(code);
    }
};

// The batch open in this thread, if any.
thread_local LockedStore* t_batch = nullptr;

// Runs change on the current store under the lock and saves the store when change reports
// kRegOk and sets changed; inside a batch the change stays in the batch's store. Returns the
// code of change, or the failure to load or save.
int32_t Modify(const std::function<int32_t(Store&, bool& changed)>& change) {
    if (t_batch != nullptr) {
        if (!t_batch->store) {
            return t_batch->code;
        }
        bool changed = false;
        const int32_t code = change(*t_batch->store, changed);
        t_batch->changed = t_batch->changed || (code == kRegOk && changed);
        return code;
    }
    LockedStore locked;
    if (!locked.store) {
        return locked.code;
    }
    bool changed = false;
    const int32_t code = change(*locked.store, changed);
    if (code != kRegOk || !changed) {
        return code;
    }
    return Save(*locked.store);
}

// Runs read on the store as this thread sees it: the open batch's store, or the file's.
template <typename Read>
QString Inspect(Read read) {
    if (t_batch != nullptr && t_batch->store) {
        return read(*t_batch->store);
    }
    int32_t code = kRegOk;
    std::optional<Store> store = Load(code);
    return store ? read(*store) : QString();
}

QString ReadText(const QByteArray& data) {
    QString text = QString::fromUtf8(data);
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0) {
        text.truncate(nul);
    }
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == u' ') {
        ++begin;
    }
    while (end > begin && text[end - 1] == u' ') {
        --end;
    }
    return text.mid(begin, end - begin);
}

std::optional<QByteArray> DwordBytes(const QVariant& value) {
    bool ok = false;
    const qlonglong n = value.toLongLong(&ok);
    if (!ok || n < INT32_MIN || n > qlonglong(UINT32_MAX)) {
        return std::nullopt;
    }
    const auto u = static_cast<uint32_t>(n);
    QByteArray bytes;
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.append(char((u >> shift) & 0xFF));
    }
    return bytes;
}

} // namespace

QString RegistryFilePath() {
    return QFileInfo(SettingsFilePath(QStringLiteral("Orv View"))).path() +
           QStringLiteral("/registry.txt");
}

QString RegReadValue(uint32_t Root, const QString& SubKey, const QString& ValueName) {
    return Inspect([&](Store& store) {
        const RegKey* key =
            store.Root(Root) ? FindKey(store.Root(Root), SplitPath(SubKey)) : nullptr;
        if (!key) {
            return QString();
        }
        const auto it = key->values.find(Fold(ValueName));
        if (it == key->values.end()) {
            return QString();
        }
        const RegValue& value = it->second;
        if (value.type == 4) {
            return QString::number(DwordOf(value.data)).rightJustified(3, u'0');
        }
        if (value.type == 3) {
            return QString::fromLatin1(value.data.toHex().toUpper());
        }
        return ReadText(value.data);
    });
}

QStringList RegSubKeyNames(uint32_t Root, const QString& SubKey) {
    QStringList names;
    Inspect([&](Store& store) {
        const RegKey* key =
            store.Root(Root) ? FindKey(store.Root(Root), SplitPath(SubKey)) : nullptr;
        if (key) {
            for (const auto& [folded, child] : key->subKeys) {
                names.append(child->name);
            }
        }
        return QString();
    });
    return names;
}

int32_t RegWriteValue(uint32_t Root, const QString& SubKey, const QString& ValueName, int32_t Type,
                      const QVariant& Value) {
    const QStringList parts = SplitPath(SubKey);
    if (parts.size() > kMaxKeyDepth || !std::all_of(parts.begin(), parts.end(), ValidKeyName)) {
        return kRegInvalidParameter;
    }
    RegValue value;
    value.name = ValueName;
    if (Type == kRegDword) {
        const std::optional<QByteArray> bytes = DwordBytes(Value);
        if (!bytes) {
            return kRegInvalidParameter;
        }
        value.type = kRegDword;
        value.data = *bytes;
    } else {
        value.type = kRegSz;
        value.data = Value.toString().toUtf8();
        if (Type == kRegSz) {
            value.data.append('\0');
        }
    }
    return Modify([&](Store& store, bool& changed) {
        RegKey* root = store.Root(Root);
        if (!root) {
            return kRegInvalidHandle;
        }
        RegKey* key = CreateKey(root, parts);
        const auto it = key->values.find(Fold(ValueName));
        if (it != key->values.end()) {
            value.name = it->second.name;
        }
        key->values[Fold(ValueName)] = value;
        changed = true;
        return kRegOk;
    });
}

int32_t RegRemoveValue(uint32_t Root, const QString& SubKey, const QString& ValueName) {
    return Modify([&](Store& store, bool& changed) {
        RegKey* root = store.Root(Root);
        if (!root) {
            return kRegInvalidHandle;
        }
        RegKey* key = FindKey(root, SplitPath(SubKey));
        if (!key || key->values.erase(Fold(ValueName)) == 0) {
            return kRegNotFound;
        }
        changed = true;
        return kRegOk;
    });
}

int32_t RegRemoveKey(uint32_t Root, const QString& SubKey) {
    QStringList parts = SplitPath(SubKey);
    return Modify([&](Store& store, bool& changed) {
        RegKey* root = store.Root(Root);
        if (!root) {
            return kRegInvalidHandle;
        }
        if (parts.isEmpty()) {
            return kRegAccessDenied;
        }
        const QString last = parts.takeLast();
        RegKey* parent = FindKey(root, parts);
        if (!parent) {
            return kRegNotFound;
        }
        const auto it = parent->subKeys.find(Fold(last));
        if (it == parent->subKeys.end()) {
            return kRegNotFound;
        }
        if (!it->second->subKeys.empty()) {
            return kRegAccessDenied;
        }
        parent->subKeys.erase(it);
        changed = true;
        return kRegOk;
    });
}

bool RegRemoveSubKeys(uint32_t Root, const QString& SubKey) {
    const int32_t code = Modify([&](Store& store, bool& changed) {
        RegKey* root = store.Root(Root);
        if (!root) {
            return kRegInvalidHandle;
        }
        RegKey* key = FindKey(root, SplitPath(SubKey));
        if (!key) {
            return kRegNotFound;
        }
        changed = !key->subKeys.empty();
        key->subKeys.clear();
        return kRegOk;
    });
    return code == kRegOk;
}

struct RegistryBatch::State {
    LockedStore locked;
};

RegistryBatch::RegistryBatch() {
    if (t_batch == nullptr) {
        m_state = std::make_unique<State>();
        t_batch = &m_state->locked;
    }
}

RegistryBatch::~RegistryBatch() {
    Commit();
}

int32_t RegistryBatch::Commit() {
    if (!m_state) {
        return kRegOk;
    }
    t_batch = nullptr;
    const std::unique_ptr<State> state = std::move(m_state);
    LockedStore& locked = state->locked;
    if (!locked.store) {
        return locked.code;
    }
    return locked.changed ? Save(*locked.store) : kRegOk;
}

void RefreshShellIcons() {
    const QString key = QStringLiteral("Control Panel\\Desktop\\WindowMetrics");
    const QString name = QStringLiteral("Shell Icon Size");
    QString size = RegReadValue(HKEY_CURRENT_USER, key, name);
    bool numeric = false;
    const double value = size.trimmed().toDouble(&numeric);
    if (!numeric) {
        size = QStringLiteral("32");
    }
    const double stepped = (numeric ? value : 32.0) + 1.0;
    // Windows follows each of these two writes with a settings-change broadcast to every
    // top-level window; a Linux desktop has no such message and reads the associations instead.
    RegWriteValue(HKEY_CURRENT_USER, key, name, kRegSz, QString::number(stepped));
    RegWriteValue(HKEY_CURRENT_USER, key, name, kRegSz, size);
}

} // namespace orv
