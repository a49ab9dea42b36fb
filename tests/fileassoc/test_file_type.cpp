// The association library against the registry store: the keys Register writes, the backup of
// the previous owner and its restore, the difference between UnRegister and UnRegisterAll, the
// list members and their errors. Each test runs with a private, empty store.

#include "common/Registry.h"
#include "common/core/OrvError.h"
#include "fileassoc/clsAcHandler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>

namespace orv {
namespace {

// This is the value name, under an extension key, that holds the previous owner's class. It is
// passed as the restore name to Register and UnRegister.
const QString kBackup = QStringLiteral("OrvViewer.Restore");

// An empty name reads the key's default value.
QString Read(const QString& key, const QString& name = QString()) {
    return RegReadValue(HKEY_CLASSES_ROOT, key, name);
}

// Reads the whole store file, or returns empty when it cannot be opened.
QByteArray FileText() {
    QFile file(RegistryFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The store writes a header line for every key, spelled as created.
bool KeyExists(const QString& key) {
    // This text match is case-sensitive, unlike Read. ".gif" and ".GIF" are the same key to
    // RegReadValue but different header lines here.
    return FileText().contains("[HKEY_CLASSES_ROOT\\" + key.toUtf8() + "]\n");
}

// The DDE message, topic and not-running fields are set only when a DDE application is given.
// Register then writes them under ddeexec, ddeexec\Topic and ddeexec\IfExec.
std::shared_ptr<clsAction> MakeAction(const QString& name, const QString& command, bool isDefault,
                                      const QString& ddeApplication = QString()) {
    auto action = std::make_shared<clsAction>();
    action->SetActionName(name);
    action->SetApplicationPath(command);
    action->SetIsDefaultVerb(isDefault);
    action->SetDDEApplication(ddeApplication);
    if (!ddeApplication.isEmpty()) {
        action->SetDDEMessage(QStringLiteral("\"%1\""));
        action->SetTopic(QStringLiteral("System"));
        action->SetDDEApplicationNotRunning(QStringLiteral("start"));
    }
    return action;
}

// The description doubles as the class name Register writes: "OrvViewImage." plus the extension.
// The Open action is the default verb and carries DDE; the print action has neither.
std::shared_ptr<clsFileType> MakeType(const QString& ext) {
    auto type = std::make_shared<clsFileType>();
    type->SetExtension(ext);
    type->SetDescription(QStringLiteral("OrvViewImage.") + ext);
    type->SetDefaultIcon(QStringLiteral("/opt/orv/icons/filetypes/2.ico"));
    type->SetAlwaysShowExt(true);
    type->AddAction(MakeAction(QStringLiteral("Open"), QStringLiteral("orvview \"%1\""), true,
                               QStringLiteral("Orv View")));
    type->AddAction(MakeAction(QStringLiteral("OrvView (Print)"),
                               QStringLiteral("orvprintpicture \"%1\" /all"), false));
    return type;
}

// With ConfirmOpenAfterDownload true, EditFlags reads "65536". With it false (below), EditFlags
// reads "000".
TEST(FileType, RegisterWritesTheClassLayout) {
    const auto type = MakeType(QStringLiteral("JPG"));
    type->SetConfirmOpenAfterDownload(true);
    // An action changed after it was added is registered as changed.
    type->Action(1)->SetApplicationPath(QStringLiteral("print \"%1\""));
    ASSERT_TRUE(type->Register(kBackup));

    const QString cls = QStringLiteral("OrvViewImage.JPG");
    EXPECT_EQ(Read(QStringLiteral(".JPG")), cls);
    // The extension had no previous owner, so no backup value is written.
    EXPECT_EQ(Read(QStringLiteral(".JPG"), kBackup), QString());
    EXPECT_EQ(Read(cls), QString());
    EXPECT_EQ(Read(cls, QStringLiteral("EditFlags")), QStringLiteral("65536"));
    EXPECT_EQ(Read(cls + QStringLiteral("\\DefaultIcon")),
              QStringLiteral("/opt/orv/icons/filetypes/2.ico"));
    // The Shell key's default value names the default verb.
    EXPECT_EQ(Read(cls + QStringLiteral("\\Shell")), QStringLiteral("Open"));
    const QString open = cls + QStringLiteral("\\Shell\\Open");
    EXPECT_EQ(Read(open + QStringLiteral("\\Command")), QStringLiteral("orvview \"%1\""));
    EXPECT_EQ(Read(open + QStringLiteral("\\ddeexec")), QStringLiteral("\"%1\""));
    EXPECT_EQ(Read(open + QStringLiteral("\\ddeexec\\Application")), QStringLiteral("Orv View"));
    EXPECT_EQ(Read(open + QStringLiteral("\\ddeexec\\IfExec")), QStringLiteral("start"));
    EXPECT_EQ(Read(open + QStringLiteral("\\ddeexec\\Topic")), QStringLiteral("System"));

    // The action without a DDE application gets only its command key.
    const QString print = cls + QStringLiteral("\\Shell\\OrvView (Print)");
    EXPECT_EQ(Read(print + QStringLiteral("\\Command")), QStringLiteral("print \"%1\""));
    EXPECT_TRUE(KeyExists(print + QStringLiteral("\\Command")));
    EXPECT_FALSE(KeyExists(print + QStringLiteral("\\ddeexec")));

    // "AlwaysShowExt" is an empty string when set and gone when not.
    EXPECT_TRUE(FileText().contains("\"AlwaysShowExt\"=sz:\"\\0\"")) << FileText().constData();
    type->SetAlwaysShowExt(false);
    type->SetConfirmOpenAfterDownload(false);
    // Registering again rewrites EditFlags and removes the AlwaysShowExt value instead of leaving
    // the old one.
    ASSERT_TRUE(type->Register(kBackup));
    EXPECT_EQ(Read(cls, QStringLiteral("EditFlags")), QStringLiteral("000"));
    EXPECT_FALSE(FileText().contains("AlwaysShowExt"));
}

// Register clears the class's subkeys, so verbs from the first registration disappear. With two
// default verbs, Shell names the one added last.
TEST(FileType, ReRegisteringDropsOldVerbsAndTheLastDefaultVerbWins) {
    const auto type = MakeType(QStringLiteral("PNG"));
    ASSERT_TRUE(type->Register(kBackup));
    type->ClearActions();
    EXPECT_EQ(type->ActionCount(), 0);
    type->AddAction(MakeAction(QStringLiteral("View"), QStringLiteral("a"), true));
    type->AddAction(MakeAction(QStringLiteral("Edit"), QStringLiteral("b"), true));
    ASSERT_TRUE(type->Register(kBackup));

    const QString cls = QStringLiteral("OrvViewImage.PNG");
    EXPECT_EQ(Read(cls + QStringLiteral("\\Shell")), QStringLiteral("Edit"));
    EXPECT_EQ(Read(cls + QStringLiteral("\\Shell\\View\\Command")), QStringLiteral("a"));
    EXPECT_FALSE(KeyExists(cls + QStringLiteral("\\Shell\\Open")));
    EXPECT_FALSE(KeyExists(cls + QStringLiteral("\\Shell\\OrvView (Print)")));
}

// The previous owner is saved once: a second registration finds its own class and writes no
// backup, so the first one survives; unregistering restores it and deletes the saved value.
TEST(FileType, BackupIsWrittenOnceAndRestored) {
    // The previous owner is written under lower-case ".gif", and Register works with "GIF". The
    // Read of ".GIF" below finds it because reads ignore case.
    RegWriteValue(HKEY_CLASSES_ROOT, QStringLiteral(".gif"), QString(), kRegSz,
                  QStringLiteral("giffile"));
    const auto type = MakeType(QStringLiteral("GIF"));
    ASSERT_TRUE(type->Register(kBackup));
    EXPECT_EQ(Read(QStringLiteral(".GIF"), kBackup), QStringLiteral("giffile"));
    // The extension now names our own class, so no backup is written and "giffile" survives.
    ASSERT_TRUE(type->Register(kBackup));
    EXPECT_EQ(Read(QStringLiteral(".GIF"), kBackup), QStringLiteral("giffile"));
    EXPECT_TRUE(type->IsRegistered());

    // UnRegister writes the saved owner back as the default value, deletes the backup value and
    // removes the class key.
    ASSERT_TRUE(type->UnRegister(kBackup));
    EXPECT_EQ(Read(QStringLiteral(".gif")), QStringLiteral("giffile"));
    EXPECT_EQ(Read(QStringLiteral(".gif"), kBackup), QString());
    EXPECT_FALSE(KeyExists(QStringLiteral("OrvViewImage.GIF")));
    EXPECT_FALSE(type->IsRegistered());
}

TEST(FileType, NoBackupWhenTheExtensionIsAlreadyOurs) {
    // Both spellings count as our own class, so owner comparison ignores case. The store is not
    // reset between passes; the second write replaces the first owner.
    for (const char* owner : {"OrvViewImage.TIF", "orvviewimage.tif"}) {
        RegWriteValue(HKEY_CLASSES_ROOT, QStringLiteral(".TIF"), QString(), kRegSz,
                      QLatin1String(owner));
        ASSERT_TRUE(MakeType(QStringLiteral("TIF"))->Register(kBackup));
        EXPECT_EQ(Read(QStringLiteral(".TIF"), kBackup), QString()) << owner;
    }
}

// Without a saved owner UnRegister deletes the extension key that still names the class;
// UnRegisterAll keeps it (and both remove the class).
TEST(FileType, UnownedExtensionKeyDeletedByUnRegisterOnly) {
    // With no earlier owner, Register created the .PCX key itself, so UnRegister removes it.
    const auto single = MakeType(QStringLiteral("PCX"));
    ASSERT_TRUE(single->Register(kBackup));
    ASSERT_TRUE(KeyExists(QStringLiteral(".PCX")));
    ASSERT_TRUE(single->UnRegister(kBackup));
    EXPECT_FALSE(KeyExists(QStringLiteral(".PCX")));
    EXPECT_FALSE(KeyExists(QStringLiteral("OrvViewImage.PCX")));

    // The same registration through the handler: after UnRegisterAll, .PCX still names a class
    // whose key is gone.
    clsAcHandler handler;
    handler.Add(MakeType(QStringLiteral("PCX")));
    ASSERT_TRUE(handler.RegisterAll(kBackup));
    ASSERT_TRUE(handler.UnRegisterAll(kBackup));
    EXPECT_EQ(Read(QStringLiteral(".PCX")), QStringLiteral("OrvViewImage.PCX"));
    EXPECT_FALSE(KeyExists(QStringLiteral("OrvViewImage.PCX")));
}

TEST(FileType, UnRegisterLeavesOtherOwnersAndSubkeyedExtensions) {
    // Another program's extension without a backup keeps its owner.
    RegWriteValue(HKEY_CLASSES_ROOT, QStringLiteral(".bmp"), QString(), kRegSz,
                  QStringLiteral("Paint.Picture"));
    // No Register came before this call. The extension names another program and no backup exists,
    // so it is left untouched, and the call still returns true.
    ASSERT_TRUE(MakeType(QStringLiteral("BMP"))->UnRegister(kBackup));
    EXPECT_EQ(Read(QStringLiteral(".bmp")), QStringLiteral("Paint.Picture"));

    // An extension key with a subkey survives the one-key delete.
    const auto type = MakeType(QStringLiteral("PSD"));
    ASSERT_TRUE(type->Register(kBackup));
    // A subkey added after registration keeps the .PSD key, default value included, from being
    // deleted by UnRegister.
    RegWriteValue(HKEY_CLASSES_ROOT, QStringLiteral(".PSD\\ShellNew"), QStringLiteral("NullFile"),
                  kRegSz, QString());
    ASSERT_TRUE(type->UnRegister(kBackup));
    EXPECT_EQ(Read(QStringLiteral(".PSD")), QStringLiteral("OrvViewImage.PSD"));
    EXPECT_TRUE(KeyExists(QStringLiteral(".PSD\\ShellNew")));

    // An empty restore name skips the restore step but still removes the class.
    RegWriteValue(HKEY_CLASSES_ROOT, QStringLiteral(".ico"), QString(), kRegSz,
                  QStringLiteral("icofile"));
    const auto ico = MakeType(QStringLiteral("ICO"));
    ASSERT_TRUE(ico->Register(kBackup));
    // With an empty restore name, the backup value "icofile" stays and the extension still names
    // our class.
    ASSERT_TRUE(ico->UnRegister(QString()));
    EXPECT_EQ(Read(QStringLiteral(".ico")), QStringLiteral("OrvViewImage.ICO"));
    EXPECT_EQ(Read(QStringLiteral(".ico"), kBackup), QStringLiteral("icofile"));
    EXPECT_FALSE(KeyExists(QStringLiteral("OrvViewImage.ICO")));
}

// The stored owner is lower case under ".JPG", and the type's extension is "jpg". Both must match
// for IsRegistered; a differing description or a missing extension key fails it.
TEST(FileType, IsRegisteredIgnoresLetterCase) {
    RegWriteValue(HKEY_CLASSES_ROOT, QStringLiteral(".JPG"), QString(), kRegSz,
                  QStringLiteral("orvviewimage.jpg"));
    clsFileType type;
    type.SetExtension(QStringLiteral("jpg"));
    type.SetDescription(QStringLiteral("OrvViewImage.JPG"));
    EXPECT_TRUE(type.IsRegistered());
    type.SetDescription(QStringLiteral("OrvViewImage.JPEG"));
    EXPECT_FALSE(type.IsRegistered());
    type.SetExtension(QStringLiteral("jpeg"));
    EXPECT_FALSE(type.IsRegistered());
}

// An empty extension or class name would address "." or the root itself, whose subkeys
// Register clears: nothing is written and the call answers false.
TEST(FileType, EmptyNamesTouchNothing) {
    // A sentinel value under .png. A clear aimed at the wrong key would remove it, so its survival
    // shows nothing was touched.
    RegWriteValue(HKEY_CLASSES_ROOT, QStringLiteral(".png\\x"), QString(), kRegSz,
                  QStringLiteral("keep"));
    const struct {
        const char* extension;
        const char* description;
    } cases[] = {{"PNG", ""}, {"", "OrvViewImage."}, {"PNG", "\\"}};
    for (const auto& c : cases) {
        clsFileType type;
        type.SetExtension(QLatin1String(c.extension));
        type.SetDescription(QLatin1String(c.description));
        EXPECT_FALSE(type.Register(kBackup)) << c.extension << "|" << c.description;
        EXPECT_FALSE(type.UnRegister(kBackup));
        EXPECT_FALSE(type.IsRegistered());
        EXPECT_EQ(Read(QStringLiteral(".png\\x")), QStringLiteral("keep"));
    }
}

// A store that cannot be written makes Register report false rather than success.
TEST(FileType, RefusedStoreIsReported) {
    // The store file is replaced with text that is not in the store's format. Every call must
    // fail, and the file must keep its bytes exactly.
    QFile file(RegistryFilePath());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a registry\n");
    file.close();
    EXPECT_FALSE(MakeType(QStringLiteral("PNG"))->Register(kBackup));
    clsAcHandler handler;
    handler.Add(MakeType(QStringLiteral("PNG")));
    EXPECT_FALSE(handler.RegisterAll(kBackup));
    EXPECT_FALSE(handler.UnRegisterAll(kBackup));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("not a registry\n"));
}

// Requires both the error number and the exact description text.
void ExpectError(const std::function<void()>& call, int32_t number, const char* description) {
    try {
        call();
        ADD_FAILURE() << "no error raised";
    } catch (const OrvError& error) {
        EXPECT_EQ(error.Number(), number);
        EXPECT_EQ(error.Description(), description);
    }
}

// On the empty list, index 0 raises 9 and a null action raises 91. AddAction and RemoveAction
// return false here even when they succeed.
TEST(FileType, ActionListEdges) {
    clsFileType type;
    ExpectError([&] { type.Action(0); }, 9, "Subscript out of range");
    ExpectError([&] { type.RemoveAction(0); }, 9, "Subscript out of range");
    ExpectError([&] { type.AddAction(nullptr); }, 91,
                "Object variable or With block variable not set");
    const auto a = MakeAction(QStringLiteral("a"), QString(), false);
    const auto b = MakeAction(QStringLiteral("b"), QString(), false);
    const auto c = MakeAction(QStringLiteral("c"), QString(), false);
    EXPECT_FALSE(type.AddAction(a));
    type.AddAction(b);
    type.AddAction(c);
    // Removing index 1 (b) moves c down to index 1.
    EXPECT_FALSE(type.RemoveAction(1));
    ASSERT_EQ(type.ActionCount(), 2);
    EXPECT_EQ(type.Action(1), c);
    ExpectError([&] { type.RemoveAction(2); }, 9, "Subscript out of range");
    ExpectError([&] { type.Action(-1); }, 9, "Subscript out of range");
    type.RemoveAction(0);
    type.RemoveAction(0);
    EXPECT_EQ(type.ActionCount(), 0);
}

// The duplicate check ignores case: "gif" clashes with "GIF" and raises 9000 with the text as
// spelled. The failed Add changes nothing, so Count is still 3.
TEST(AcHandler, ListEdges) {
    clsAcHandler handler;
    ExpectError([&] { handler.Remove(0); }, 9, "Subscript out of range");
    ExpectError([&] { handler.FileType(0); }, 9, "Subscript out of range");
    EXPECT_FALSE(handler.Add(MakeType(QStringLiteral("JPG"))));
    handler.Add(MakeType(QStringLiteral("GIF")));
    handler.Add(MakeType(QStringLiteral("PNG")));
    ExpectError([&] { handler.Add(MakeType(QStringLiteral("gif"))); }, 9000,
                "Dublicate Extensions not allowed");
    ExpectError([&] { handler.Add(nullptr); }, 91,
                "Object variable or With block variable not set");
    EXPECT_EQ(handler.Count(), 3);

    // Lookup by extension also ignores case. A missing extension raises 9, like a bad index.
    EXPECT_EQ(handler.FileType(QStringLiteral("png"))->Extension(), QStringLiteral("PNG"));
    ExpectError([&] { handler.FileType(QStringLiteral("BMP")); }, 9, "Subscript out of range");
    // Removing index 1 (GIF) moves PNG down to index 1.
    EXPECT_FALSE(handler.Remove(1));
    EXPECT_EQ(handler.FileType(1)->Extension(), QStringLiteral("PNG"));
    ExpectError([&] { handler.Remove(2); }, 9, "Subscript out of range");
    // Clear returns false and empties the list.
    EXPECT_FALSE(handler.Clear());
    EXPECT_EQ(handler.Count(), 0);
}

// Only .jpg had an owner, so only it gets a backup. UnRegisterAll restores that owner and removes
// both classes.
TEST(AcHandler, RegisterAllAndUnRegisterAllRestoreOwners) {
    RegWriteValue(HKEY_CLASSES_ROOT, QStringLiteral(".jpg"), QString(), kRegSz,
                  QStringLiteral("jpegfile"));
    clsAcHandler handler;
    handler.Add(MakeType(QStringLiteral("JPG")));
    handler.Add(MakeType(QStringLiteral("GIF")));
    ASSERT_TRUE(handler.RegisterAll(kBackup));
    EXPECT_TRUE(handler.FileType(0)->IsRegistered());
    EXPECT_TRUE(handler.FileType(1)->IsRegistered());
    EXPECT_EQ(Read(QStringLiteral(".jpg"), kBackup), QStringLiteral("jpegfile"));

    ASSERT_TRUE(handler.UnRegisterAll(kBackup));
    EXPECT_EQ(Read(QStringLiteral(".jpg")), QStringLiteral("jpegfile"));
    EXPECT_EQ(Read(QStringLiteral(".jpg"), kBackup), QString());
    EXPECT_FALSE(KeyExists(QStringLiteral("OrvViewImage.JPG")));
    EXPECT_FALSE(KeyExists(QStringLiteral("OrvViewImage.GIF")));
}

} // namespace
} // namespace orv
