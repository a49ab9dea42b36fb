// The registry store: value formatting, stored lengths, names that ignore letter case, key
// deletion rules, the file on disk (reload, hand edits, a damaged file) and concurrent writers.
// Each test runs in its own process with a private XDG_CONFIG_HOME, so the store starts empty.

#include "common/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace orv {
namespace {

// A missing or unreadable store gives empty bytes, so "no file yet" compares equal to QByteArray()
// in the batch tests.
QByteArray FileContent() {
    QFile file(RegistryFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The folder is created first because a private config home may not hold it yet. The raw bytes
// skip the Reg routines, so hand edits and damaged content can be planted.
void WriteFile(const QByteArray& content) {
    QDir().mkpath(QFileInfo(RegistryFilePath()).path());
    QFile file(RegistryFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// The store is a text file under XDG_CONFIG_HOME in the "Orv View" folder.
TEST(Registry, LivesInTheConfigFolder) {
    EXPECT_EQ(RegistryFilePath(),
              qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Orv View/registry.txt"));
}

// A kRegDword value reads back as a decimal with at least three digits, padded with zeros. -1
// reads as 4294967295, an unsigned 32-bit value, and the text "42" is accepted as the number 42.
// Each pass overwrites the same value.
TEST(Registry, NumbersReadWithAtLeastThreeDigits) {
    const struct {
        QVariant written;
        const char* read;
    } cases[] = {{7, "007"},         {0, "000"},         {1234, "1234"},
                 {0x10000, "65536"}, {-1, "4294967295"}, {QStringLiteral("42"), "042"}};
    for (const auto& c : cases) {
        ASSERT_EQ(RegWriteValue(HKEY_CLASSES_ROOT, QStringLiteral("Num"), QStringLiteral("v"),
                                kRegDword, c.written),
                  kRegOk);
        // The streamed text names the written value when a case fails.
        EXPECT_EQ(RegReadValue(HKEY_CLASSES_ROOT, QStringLiteral("Num"), QStringLiteral("v")),
                  QLatin1String(c.read))
            << c.written.toString().toStdString();
    }
}

// An empty value name asks for the key's default value, which reads empty when only named values
// exist. Each root handle has its own tree, so ".jpg" under HKEY_CURRENT_USER is unknown. An
// unsupported root handle also reads empty.
TEST(Registry, MissingKeysAndValuesReadEmpty) {
    EXPECT_EQ(RegReadValue(HKEY_CLASSES_ROOT, QStringLiteral(".jpg"), QString()), QString());
    RegWriteValue(HKEY_CLASSES_ROOT, QStringLiteral(".jpg"), QStringLiteral("x"), kRegSz,
                  QStringLiteral("y"));
    EXPECT_EQ(RegReadValue(HKEY_CLASSES_ROOT, QStringLiteral(".jpg"), QString()), QString());
    EXPECT_EQ(RegReadValue(HKEY_CLASSES_ROOT, QStringLiteral(".jpg"), QStringLiteral("z")),
              QString());
    EXPECT_EQ(RegReadValue(HKEY_CURRENT_USER, QStringLiteral(".jpg"), QStringLiteral("x")),
              QString());
    EXPECT_EQ(RegReadValue(0x80000002u, QStringLiteral(".jpg"), QStringLiteral("x")), QString());
}

// Type 1 counts the terminating NUL in the stored data, any other type does not; both read
// back as the same text.
TEST(Registry, StringTypesStoreTheirLengths) {
    RegWriteValue(HKEY_CURRENT_USER, QStringLiteral("S"), QStringLiteral("one"), kRegSz,
                  QStringLiteral("abc"));
    RegWriteValue(HKEY_CURRENT_USER, QStringLiteral("S"), QStringLiteral("two"), 2,
                  QStringLiteral("abc"));
    const QByteArray file = FileContent();
    // In the file a text value is written as "name"=sz:"text", with the stored NUL spelt as \0.
    EXPECT_TRUE(file.contains("\"one\"=sz:\"abc\\0\"\n")) << file.constData();
    EXPECT_TRUE(file.contains("\"two\"=sz:\"abc\"\n")) << file.constData();
    EXPECT_EQ(RegReadValue(HKEY_CURRENT_USER, QStringLiteral("S"), QStringLiteral("one")),
              QStringLiteral("abc"));
    EXPECT_EQ(RegReadValue(HKEY_CURRENT_USER, QStringLiteral("S"), QStringLiteral("two")),
              QStringLiteral("abc"));
}

// Both string types give the text before the first NUL, trimmed of outer spaces: "  x y " becomes
// "x y", and "rest" is never seen.
TEST(Registry, TextIsCutAtNulAndTrimmedOfSpaces) {
    const QString stored = QStringLiteral("  x y ") + QChar(u'\0') + QStringLiteral("rest  ");
    for (const int32_t type : {kRegSz, 2}) {
        RegWriteValue(HKEY_CURRENT_USER, QStringLiteral("S"), QStringLiteral("t"), type, stored);
        EXPECT_EQ(RegReadValue(HKEY_CURRENT_USER, QStringLiteral("S"), QStringLiteral("t")),
                  QStringLiteral("x y"))
            << type;
    }
}

// hex(3) data reads as upper-case hex pairs with no separators. An empty byte list reads as empty
// text.
TEST(Registry, BinaryReadsAsUpperCaseHex) {
    WriteFile("[HKEY_CURRENT_USER\\B]\n\"bin\"=hex(3):0a,ff,00,7c\n\"empty\"=hex(3):\n");
    EXPECT_EQ(RegReadValue(HKEY_CURRENT_USER, QStringLiteral("B"), QStringLiteral("bin")),
              QStringLiteral("0AFF007C"));
    EXPECT_EQ(RegReadValue(HKEY_CURRENT_USER, QStringLiteral("B"), QStringLiteral("empty")),
              QString());
}

// The second write finds the same key and value through other letter case. The file keeps the
// first spellings, ".JPG" and "Backup.Name", with the new data, and no lower-case ".jpg" appears.
TEST(Registry, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
    RegWriteValue(HKEY_CLASSES_ROOT, QStringLiteral(".JPG"), QStringLiteral("Backup.Name"), kRegSz,
                  QStringLiteral("first"));
    RegWriteValue(HKEY_CLASSES_ROOT, QStringLiteral(".jpg"), QStringLiteral("BACKUP.NAME"), kRegSz,
                  QStringLiteral("second"));
    EXPECT_EQ(
        RegReadValue(HKEY_CLASSES_ROOT, QStringLiteral(".Jpg"), QStringLiteral("backup.name")),
        QStringLiteral("second"));
    const QByteArray file = FileContent();
    EXPECT_TRUE(file.contains("[HKEY_CLASSES_ROOT\\.JPG]\n\"Backup.Name\"=sz:\"second\\0\"\n"))
        << file.constData();
    EXPECT_FALSE(file.contains(".jpg"));
    // Removing the value and the key also ignores case. Afterwards no trace of the key is left in
    // the file.
    EXPECT_EQ(
        RegRemoveValue(HKEY_CLASSES_ROOT, QStringLiteral(".jPg"), QStringLiteral("backup.NAME")),
        kRegOk);
    EXPECT_EQ(RegRemoveKey(HKEY_CLASSES_ROOT, QStringLiteral(".jpG")), kRegOk);
    EXPECT_FALSE(FileContent().contains(".JPG"));
}

// A missing value or key gives kRegNotFound. An empty key name, meaning the root itself, gives
// kRegAccessDenied. An unsupported root handle gives kRegInvalidHandle.
TEST(Registry, RemovingValuesAndKeys) {
    const QString cls = QStringLiteral("Cls");
    RegWriteValue(HKEY_CLASSES_ROOT, cls + QStringLiteral("\\Shell\\Open\\Command"), QString(),
                  kRegSz, QStringLiteral("run"));
    RegWriteValue(HKEY_CLASSES_ROOT, cls, QStringLiteral("v"), kRegSz, QStringLiteral("1"));

    EXPECT_EQ(RegRemoveValue(HKEY_CLASSES_ROOT, cls, QStringLiteral("missing")), kRegNotFound);
    EXPECT_EQ(RegRemoveValue(HKEY_CLASSES_ROOT, QStringLiteral("Nope"), QStringLiteral("v")),
              kRegNotFound);
    EXPECT_EQ(RegRemoveKey(HKEY_CLASSES_ROOT, QStringLiteral("Nope")), kRegNotFound);
    EXPECT_EQ(RegRemoveKey(HKEY_CLASSES_ROOT, QString()), kRegAccessDenied);
    EXPECT_EQ(RegRemoveKey(0x80000002u, cls), kRegInvalidHandle);

    // A key that still has subkeys is kept, with its values.
    EXPECT_EQ(RegRemoveKey(HKEY_CLASSES_ROOT, cls), kRegAccessDenied);
    EXPECT_EQ(RegReadValue(HKEY_CLASSES_ROOT, cls, QStringLiteral("v")), QStringLiteral("1"));

    // Removing the leaf leaves its parent behind, now empty but present.
    EXPECT_EQ(RegRemoveKey(HKEY_CLASSES_ROOT, cls + QStringLiteral("\\Shell\\Open\\Command")),
              kRegOk);
    // Keys must be removed from the deepest up: each parent becomes removable only once its last
    // subkey is gone.
    EXPECT_EQ(RegRemoveKey(HKEY_CLASSES_ROOT, cls + QStringLiteral("\\Shell\\Open")), kRegOk);
    EXPECT_EQ(RegRemoveKey(HKEY_CLASSES_ROOT, cls + QStringLiteral("\\Shell")), kRegOk);
    EXPECT_EQ(RegRemoveKey(HKEY_CLASSES_ROOT, cls), kRegOk);
    // The key's own values went with it, so "v" now reads empty.
    EXPECT_EQ(RegReadValue(HKEY_CLASSES_ROOT, cls, QStringLiteral("v")), QString());
}

// With no file yet and no such key, false is returned and no file is created. Otherwise the whole
// subtree is deleted, however deep, while the key's own values, sibling keys and letter case of
// the match are respected.
TEST(Registry, RemoveSubKeysKeepsTheKeyAndItsValues) {
    EXPECT_FALSE(RegRemoveSubKeys(HKEY_CLASSES_ROOT, QStringLiteral("Cls")));
    EXPECT_FALSE(QFile::exists(RegistryFilePath()));

    RegWriteValue(HKEY_CLASSES_ROOT, QStringLiteral("Cls\\A\\B\\C"), QString(), kRegSz,
                  QStringLiteral("deep"));
    RegWriteValue(HKEY_CLASSES_ROOT, QStringLiteral("Cls\\D"), QString(), kRegSz,
                  QStringLiteral("d"));
    RegWriteValue(HKEY_CLASSES_ROOT, QStringLiteral("Cls"), QStringLiteral("own"), kRegSz,
                  QStringLiteral("kept"));
    RegWriteValue(HKEY_CLASSES_ROOT, QStringLiteral("Other"), QString(), kRegSz,
                  QStringLiteral("other"));
    const QByteArray before = FileContent();
    // A missing key returns false and leaves the file byte for byte.
    EXPECT_FALSE(RegRemoveSubKeys(HKEY_CLASSES_ROOT, QStringLiteral("Missing")));
    EXPECT_EQ(FileContent(), before);

    EXPECT_TRUE(RegRemoveSubKeys(HKEY_CLASSES_ROOT, QStringLiteral("cls")));
    EXPECT_EQ(RegReadValue(HKEY_CLASSES_ROOT, QStringLiteral("Cls\\A\\B\\C"), QString()),
              QString());
    EXPECT_EQ(RegReadValue(HKEY_CLASSES_ROOT, QStringLiteral("Cls\\D"), QString()), QString());
    EXPECT_EQ(RegReadValue(HKEY_CLASSES_ROOT, QStringLiteral("Cls"), QStringLiteral("own")),
              QStringLiteral("kept"));
    EXPECT_EQ(RegReadValue(HKEY_CLASSES_ROOT, QStringLiteral("Other"), QString()),
              QStringLiteral("other"));
    // The key itself is still there: deleting it now succeeds.
    EXPECT_EQ(RegRemoveKey(HKEY_CLASSES_ROOT, QStringLiteral("Cls")), kRegOk);
}

// Every routine reads the file afresh, so texts with the characters the format escapes, and an
// empty key, survive the round trip through the file; a hand-edited file is read as written.
TEST(Registry, ValuesSurviveTheFile) {
    // Quotes, backslashes, tab, newline, non-ASCII text and the characters ;=[]@ must all survive
    // as a value name and as data.
    const QString awkward = QStringLiteral("\"q\" back\\slash\ttab\nline \u00e9\u4e2d ;=[]@");
    const QString key = QStringLiteral("Odd]Key [x]\\sub \u00e9");
    ASSERT_EQ(RegWriteValue(HKEY_CURRENT_USER, key, awkward, kRegSz, awkward), kRegOk);
    ASSERT_EQ(RegWriteValue(HKEY_CURRENT_USER, QStringLiteral("Empty\\Leaf"), QStringLiteral("v"),
                            kRegSz, QString()),
              kRegOk);
    // After its only value is removed the key still exists, so removing it below returns kRegOk,
    // not kRegNotFound.
    ASSERT_EQ(RegRemoveValue(HKEY_CURRENT_USER, QStringLiteral("Empty\\Leaf"), QStringLiteral("v")),
              kRegOk);
    EXPECT_EQ(RegReadValue(HKEY_CURRENT_USER, key, awkward), awkward);
    EXPECT_EQ(RegRemoveKey(HKEY_CURRENT_USER, QStringLiteral("Empty\\Leaf")), kRegOk);

    // This hand-edited file has a byte-order mark, a ';' comment, CRLF line ends and '@' for the
    // default value. The dword 0000000a reads as "010", and the hex(1) bytes read as text up to
    // the NUL, "AB".
    WriteFile(
        "\xEF\xBB\xBF; edited by hand\r\n\r\n[HKEY_CLASSES_ROOT\\.png]\r\n@=sz:\"pngfile\\0\"\r\n"
        "\"Flags\"=dword:0000000a\r\n\"Raw\"=hex(1):41,42,00\r\n");
    EXPECT_EQ(RegReadValue(HKEY_CLASSES_ROOT, QStringLiteral(".PNG"), QString()),
              QStringLiteral("pngfile"));
    EXPECT_EQ(RegReadValue(HKEY_CLASSES_ROOT, QStringLiteral(".png"), QStringLiteral("flags")),
              QStringLiteral("010"));
    EXPECT_EQ(RegReadValue(HKEY_CLASSES_ROOT, QStringLiteral(".png"), QStringLiteral("Raw")),
              QStringLiteral("AB"));
}

// A damaged file is neither read nor overwritten: every change is refused and the file stays
// exactly as it was.
TEST(Registry, DamagedFileIsLeftAlone) {
    // Each entry breaks the format in one place. Among them are a value before any key header, an
    // unterminated quote, an unknown root, an unclosed bracket, an empty name between backslashes,
    // a bad hex digit, a value with no type, and an unknown escape.
    const QByteArray damaged[] = {
        "\"v\"=sz:\"before any key\"\n",
        "[HKEY_CLASSES_ROOT\\.jpg]\n\"v\"=sz:\"unterminated\n",
        "[HKEY_LOCAL_MACHINE\\x]\n",
        "[HKEY_CLASSES_ROOT\\.jpg\n",
        "[HKEY_CLASSES_ROOT\\\\x]\n",
        "[HKEY_CLASSES_ROOT\\.jpg]\n\"v\"=dword:12\n",
        "[HKEY_CLASSES_ROOT\\.jpg]\n\"v\"=hex(3):0g\n",
        "[HKEY_CLASSES_ROOT\\.jpg]\n\"v\"=text\n",
        "[HKEY_CLASSES_ROOT\\.jpg]\n\"v\"=sz:\"bad \\q escape\"\n",
    };
    for (const QByteArray& content : damaged) {
        // A valid .gif key follows the damage. Its empty read shows that the whole file is
        // refused, not just the bad line skipped.
        WriteFile(content + "[HKEY_CLASSES_ROOT\\.gif]\n@=sz:\"giffile\\0\"\n");
        EXPECT_EQ(RegReadValue(HKEY_CLASSES_ROOT, QStringLiteral(".gif"), QString()), QString())
            << content.constData();
        EXPECT_EQ(RegWriteValue(HKEY_CLASSES_ROOT, QStringLiteral(".gif"), QString(), kRegSz,
                                QStringLiteral("x")),
                  kRegCorrupt);
        EXPECT_EQ(RegRemoveKey(HKEY_CLASSES_ROOT, QStringLiteral(".gif")), kRegCorrupt);
        EXPECT_FALSE(RegRemoveSubKeys(HKEY_CLASSES_ROOT, QString()));
        // startsWith is used because the .gif part follows the damaged bytes. The check proves
        // that no change rewrote the file.
        EXPECT_TRUE(FileContent().startsWith(content));
    }
}

// A key nested far deeper than any real one, or a store that is no regular file: the store is
// refused as it stands, without exhausting the stack or waiting on the pipe, and stays as it is.
TEST(Registry, UnusableStoresAreRefusedQuickly) {
    // 200000 levels of "\k" form one key path far deeper than any real one.
    QByteArray deep = "[HKEY_CLASSES_ROOT";
    for (int i = 0; i < 200000; ++i) {
        deep += "\\k";
    }
    deep += "]\n@=sz:\"x\\0\"\n";
    WriteFile(deep);
    EXPECT_EQ(RegWriteValue(HKEY_CLASSES_ROOT, QStringLiteral(".gif"), QString(), kRegSz,
                            QStringLiteral("x")),
              kRegCorrupt);
    EXPECT_FALSE(RegRemoveSubKeys(HKEY_CLASSES_ROOT, QString()));
    EXPECT_EQ(FileContent(), deep);

    // The file is replaced by a named pipe with no writer. A read gives empty text and a write
    // gives kRegIoFailed, both without blocking, and the pipe is not turned into a regular file.
    QFile::remove(RegistryFilePath());
    ASSERT_EQ(mkfifo(QFile::encodeName(RegistryFilePath()).constData(), 0600), 0);
    EXPECT_EQ(RegReadValue(HKEY_CLASSES_ROOT, QStringLiteral(".gif"), QString()), QString());
    EXPECT_EQ(RegWriteValue(HKEY_CLASSES_ROOT, QStringLiteral(".gif"), QString(), kRegSz,
                            QStringLiteral("x")),
              kRegIoFailed);
    EXPECT_FALSE(QFileInfo(RegistryFilePath()).isFile());
}

// A key 512 levels deep is stored and read back. One level more is refused with
// kRegInvalidParameter.
TEST(Registry, KeysDeeperThanTheLimitAreRefused) {
    QStringList levels;
    for (int i = 0; i < 512; ++i) {
        levels << QStringLiteral("k");
    }
    EXPECT_EQ(RegWriteValue(HKEY_CURRENT_USER, levels.join(u'\\'), QStringLiteral("n"), kRegSz,
                            QStringLiteral("deepest")),
              kRegOk);
    EXPECT_EQ(RegReadValue(HKEY_CURRENT_USER, levels.join(u'\\'), QStringLiteral("n")),
              QStringLiteral("deepest"));
    levels << QStringLiteral("k");
    EXPECT_EQ(RegWriteValue(HKEY_CURRENT_USER, levels.join(u'\\'), QStringLiteral("n"), kRegSz,
                            QStringLiteral("x")),
              kRegInvalidParameter);
}

// A dword given non-numeric text or 2^32, a key name holding a newline, and an unsupported root
// are each refused. The final read shows that none of them stored anything.
TEST(Registry, BadWritesAreRefused) {
    EXPECT_EQ(RegWriteValue(HKEY_CURRENT_USER, QStringLiteral("K"), QStringLiteral("n"), kRegDword,
                            QStringLiteral("abc")),
              kRegInvalidParameter);
    EXPECT_EQ(RegWriteValue(HKEY_CURRENT_USER, QStringLiteral("K"), QStringLiteral("n"), kRegDword,
                            qlonglong(1) << 32),
              kRegInvalidParameter);
    EXPECT_EQ(RegWriteValue(HKEY_CURRENT_USER, QStringLiteral("K\nL"), QStringLiteral("n"), kRegSz,
                            QStringLiteral("x")),
              kRegInvalidParameter);
    EXPECT_EQ(RegWriteValue(0x80000002u, QStringLiteral("K"), QStringLiteral("n"), kRegSz,
                            QStringLiteral("x")),
              kRegInvalidHandle);
    EXPECT_EQ(RegReadValue(HKEY_CURRENT_USER, QStringLiteral("K"), QStringLiteral("n")), QString());
}

// Two other programs and this one write into the same key at once; none loses another's values.
TEST(Registry, ConcurrentWritersKeepEachOthersValues) {
    constexpr int kCount = 40;
    QProcess first;
    QProcess second;
    // The helper program gets a name prefix and a count. The checks at the end expect it to have
    // stored values prefix0 to prefix39, each holding its own index as a dword.
    first.start(QStringLiteral(ORV_REGISTRY_WRITER),
                {QStringLiteral("first"), QString::number(kCount)});
    second.start(QStringLiteral(ORV_REGISTRY_WRITER),
                 {QStringLiteral("second"), QString::number(kCount)});
    // This thread and the main loop write concurrently within this process as well, using
    // "Writers" and "writers", which name the same key.
    std::thread thread([] {
        for (int i = 0; i < kCount; ++i) {
            RegWriteValue(HKEY_CURRENT_USER, QStringLiteral("Writers"),
                          QStringLiteral("thread") + QString::number(i), kRegDword, i);
        }
    });
    for (int i = 0; i < kCount; ++i) {
        RegWriteValue(HKEY_CURRENT_USER, QStringLiteral("writers"),
                      QStringLiteral("main") + QString::number(i), kRegDword, i);
    }
    thread.join();
    // The helpers may wait on each other for the store, so they get up to two minutes each.
    ASSERT_TRUE(first.waitForFinished(120000));
    ASSERT_TRUE(second.waitForFinished(120000));
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_EQ(second.exitCode(), 0);
    for (const char* prefix : {"first", "second", "thread", "main"}) {
        for (int i = 0; i < kCount; ++i) {
            // Each expected value is the index padded to three digits, as dword values read back.
            EXPECT_EQ(RegReadValue(HKEY_CURRENT_USER, QStringLiteral("Writers"),
                                   QLatin1String(prefix) + QString::number(i)),
                      QString::number(i).rightJustified(3, u'0'))
                << prefix << i;
        }
    }
}

// A run of calls of every kind with their result codes, including ones that fail.
std::vector<int32_t> MixedChanges() {
    const uint32_t cr = HKEY_CLASSES_ROOT;
    // Elements of a braced list are evaluated in order, so these calls always run top to bottom
    // and each one sees the earlier changes. The bool results of RegRemoveSubKeys are mapped to 1
    // and 0 to fit beside the codes.
    return {
        RegWriteValue(cr, QStringLiteral(".Jpg"), QString(), kRegSz, QStringLiteral("Other.jpg")),
        RegWriteValue(cr, QStringLiteral(".jpg"), QStringLiteral("Backup"), kRegSz,
                      QStringLiteral("Other.jpg")),
        RegWriteValue(cr, QStringLiteral("Cls\\Shell\\Open\\Command"), QString(), kRegSz,
                      QStringLiteral("\"/opt/x\" \"%1\"")),
        RegWriteValue(cr, QStringLiteral("Cls"), QStringLiteral("EditFlags"), kRegDword, 0),
        RegWriteValue(cr, QStringLiteral("Cls"), QStringLiteral("Bad"), kRegDword,
                      QStringLiteral("x")),
        RegWriteValue(HKEY_CURRENT_USER, QStringLiteral("Other"), QStringLiteral("t2"), 2,
                      QStringLiteral("abc")),
        RegRemoveValue(cr, QStringLiteral(".JPG"), QStringLiteral("backup")),
        RegRemoveValue(cr, QStringLiteral(".JPG"), QStringLiteral("missing")),
        RegRemoveKey(cr, QStringLiteral("Cls")),
        RegRemoveKey(cr, QStringLiteral("Cls\\Shell\\Open\\Command")),
        RegRemoveSubKeys(cr, QStringLiteral("Missing")) ? 1 : 0,
        RegRemoveSubKeys(cr, QStringLiteral("cls")) ? 1 : 0,
        RegWriteValue(cr, QStringLiteral("Cls\\DefaultIcon"), QString(), kRegSz,
                      QStringLiteral("icon")),
    };
}

// The same calls run once directly and once inside a RegistryBatch, both from the same starting
// file. They must give the same result codes and the same file bytes.
TEST(RegistryBatch, GivesTheFileOfTheCallsOneByOne) {
    RegWriteValue(HKEY_CLASSES_ROOT, QStringLiteral("Kept"), QString(), kRegSz,
                  QStringLiteral("k"));
    const QByteArray before = FileContent();
    const std::vector<int32_t> singleCodes = MixedChanges();
    const QByteArray single = FileContent();

    // The file is put back as it was before the direct run, so both runs start equal.
    WriteFile(before);
    std::vector<int32_t> batchCodes;
    {
        RegistryBatch batch;
        batchCodes = MixedChanges();
        // The batch's own reads see its changes; the file waits for the commit.
        EXPECT_EQ(RegReadValue(HKEY_CLASSES_ROOT, QStringLiteral(".jpg"), QString()),
                  QStringLiteral("Other.jpg"));
        // Inside the batch, the subkey list already shows the removal of the old subkeys and the
        // new DefaultIcon key.
        EXPECT_EQ(RegSubKeyNames(HKEY_CLASSES_ROOT, QStringLiteral("cls")),
                  QStringList{QStringLiteral("DefaultIcon")});
        EXPECT_EQ(FileContent(), before);
        // The batch writes the file when Commit is called, inside its scope.
        EXPECT_EQ(batch.Commit(), kRegOk);
    }
    EXPECT_EQ(batchCodes, singleCodes);
    EXPECT_EQ(FileContent(), single);
}

// An inner batch joins the outer one, so its Commit writes nothing. The outer Commit writes the
// file, and later calls go straight to the file even though the outer object still exists.
TEST(RegistryBatch, NestedBatchJoinsAndCallsAfterCommitGoToTheFile) {
    RegistryBatch outer;
    {
        RegistryBatch inner;
        RegWriteValue(HKEY_CURRENT_USER, QStringLiteral("K"), QStringLiteral("a"), kRegSz,
                      QStringLiteral("1"));
        EXPECT_EQ(inner.Commit(), kRegOk);
    }
    // Empty bytes: the file was not written by the inner Commit.
    EXPECT_EQ(FileContent(), QByteArray());
    EXPECT_EQ(outer.Commit(), kRegOk);
    EXPECT_TRUE(FileContent().contains("\"a\"=sz:\"1\\0\""));
    RegWriteValue(HKEY_CURRENT_USER, QStringLiteral("K"), QStringLiteral("b"), kRegSz,
                  QStringLiteral("2"));
    EXPECT_TRUE(FileContent().contains("\"b\"=sz:\"2\\0\""));
}

// While the file is damaged, every change inside the batch fails with kRegCorrupt, Commit reports
// kRegCorrupt too, and the file keeps its bytes.
TEST(RegistryBatch, DamagedFileFailsEveryChangeAndStaysAsItWas) {
    const QByteArray damaged = "[HKEY_CLASSES_ROOT\\x]\nnot a value line\n";
    WriteFile(damaged);
    RegistryBatch batch;
    EXPECT_EQ(RegWriteValue(HKEY_CURRENT_USER, QStringLiteral("K"), QString(), kRegSz,
                            QStringLiteral("v")),
              kRegCorrupt);
    EXPECT_FALSE(RegRemoveSubKeys(HKEY_CLASSES_ROOT, QStringLiteral("x")));
    EXPECT_EQ(batch.Commit(), kRegCorrupt);
    EXPECT_EQ(FileContent(), damaged);
}

// Another program that changes the store while a batch is open waits for the batch and
// then keeps both programs' changes.
TEST(RegistryBatch, OtherProgramsWaitForTheBatch) {
    QProcess writer;
    {
        RegistryBatch batch;
        // The batch holds a change before the helper starts. The helper is asked for three values,
        // so its last one is other2.
        RegWriteValue(HKEY_CURRENT_USER, QStringLiteral("Writers"), QStringLiteral("batch"),
                      kRegDword, 1);
        writer.start(QStringLiteral(ORV_REGISTRY_WRITER),
                     {QStringLiteral("other"), QStringLiteral("3")});
        ASSERT_TRUE(writer.waitForStarted());
        // After the commit, the helper can go ahead, and its values are added beside the batch's
        // value.
        EXPECT_EQ(batch.Commit(), kRegOk);
    }
    // Waits up to a minute for the helper, which could only proceed once the batch had committed.
    ASSERT_TRUE(writer.waitForFinished(60000));
    EXPECT_EQ(writer.exitCode(), 0);
    // The batch value was 1 and reads back as "001". Its presence shows that the helper's writes
    // did not overwrite it.
    EXPECT_EQ(RegReadValue(HKEY_CURRENT_USER, QStringLiteral("writers"), QStringLiteral("batch")),
              QStringLiteral("001"));
    EXPECT_EQ(RegReadValue(HKEY_CURRENT_USER, QStringLiteral("writers"), QStringLiteral("other2")),
              QStringLiteral("002"));
}

// RefreshShellIcons writes "32" when the size is missing, "abc" or empty. "48" and "16.5" are left
// unchanged, as the cases show.
TEST(Registry, RefreshShellIconsLeavesTheSizeAsItWas) {
    const QString key = QStringLiteral("Control Panel\\Desktop\\WindowMetrics");
    const QString name = QStringLiteral("Shell Icon Size");
    EXPECT_EQ(RegReadValue(HKEY_CURRENT_USER, key, name), QString());
    RefreshShellIcons();
    EXPECT_EQ(RegReadValue(HKEY_CURRENT_USER, key, name), QStringLiteral("32"));

    const struct {
        const char* before;
        const char* after;
    } cases[] = {{"48", "48"}, {"abc", "32"}, {"", "32"}, {"16.5", "16.5"}};
    for (const auto& c : cases) {
        RegWriteValue(HKEY_CURRENT_USER, key, name, kRegSz, QLatin1String(c.before));
        RefreshShellIcons();
        EXPECT_EQ(RegReadValue(HKEY_CURRENT_USER, key, name), QLatin1String(c.after)) << c.before;
    }
}

} // namespace
} // namespace orv
