/*
 * Builds the contents of the viewer's desktop entry and MIME package from the data handed in.
 * DesktopTypesOf maps extensions to desktop MIME types and keeps our own types apart for the
 * package. DesktopEntryText writes the main group's keys, then one action group per distinct
 * usable verb. MimePackageText declares each own type with a comment and a glob.
 */
#include "viewer/desktop/DesktopEntry.h"

#include "common/AppLayout.h"
#include "viewer/desktop/DesktopAssociations.h"

#include <QRegularExpression>
#include <QXmlStreamWriter>

namespace orv::viewer {
namespace {

// A value of a desktop entry line with the format's string escapes.
QString EntryValue(const QString& text) {
    // A backslash is doubled, and newline, tab and carriage return become \n, \t and \r, so a
    // multi-line value stays on one entry line.
    QString out;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\\':
            out += QStringLiteral("\\\\");
            break;
        case u'\n':
            out += QStringLiteral("\\n");
            break;
        case u'\t':
            out += QStringLiteral("\\t");
            break;
        case u'\r':
            out += QStringLiteral("\\r");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// An action's key: the verb's letters and digits, other runs as "-".
QString ActionKey(const QString& verb) {
    QString key = verb;
    // For example "Open &with" becomes "Open-with", and "&Print" becomes "-Print", which is
    // trimmed below to "Print". A verb with no letters or digits gives an empty key.
    key.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
    while (key.startsWith(u'-')) {
        key.remove(0, 1);
    }
    while (key.endsWith(u'-')) {
        key.chop(1);
    }
    return key;
}

} // namespace

DesktopTypes DesktopTypesOf(const QStringList& extensions) {
    DesktopTypes types;
    for (const QString& extension : extensions) {
        const QString type = DesktopMimeType(extension);
        // The exact comparison keeps each type once, in first-seen order, so two extensions with
        // one type add it only once.
        if (!types.mimeTypes.contains(type)) {
            types.mimeTypes.append(type);
        }
        // Only types that start with kOwnMimeTypePrefix go to ownTypes, which the package must
        // declare.
        if (IsOwnMimeType(type) && !types.ownTypes.contains(type)) {
            types.ownTypes.append(type);
        }
    }
    return types;
}

QByteArray DesktopEntryText(const DesktopEntry& entry) {
    // "Version" is the version of the entry format; the program's own goes in a key of ours.
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Version=1.4\n"
                                  "Name=Orv View\n"
                                  "GenericName=Picture Viewer\n"
                                  "Comment=View, edit and convert pictures\n"
                                  "Icon=orvview\n");
    text += QStringLiteral("Exec=") + EntryValue(entry.open.exec) + u'\n';
    text += QStringLiteral("Terminal=false\n"
                           "Categories=Graphics;Viewer;\n"
                           "Keywords=picture;image;photo;slide show;convert;\n");
    // Each type ends with ';', as in "image/png;image/x-orvview-pcx;".
    text += QStringLiteral("MimeType=") + entry.mimeTypes.join(u';') + QStringLiteral(";\n");
    QStringList keys;
    QString actions;
    for (const DesktopVerb& verb : entry.actions) {
        const QString key = ActionKey(verb.name);
        // An empty key, or one already used (such as Edit! after Edit), is skipped together with
        // its verb.
        if (key.isEmpty() || keys.contains(key)) {
            continue;
        }
        keys.append(key);
        actions += QStringLiteral("\n[Desktop Action ") + key + QStringLiteral("]\nName=") +
                   EntryValue(verb.name) + QStringLiteral("\nExec=") + EntryValue(verb.exec) +
                   u'\n';
    }
    // Actions is written only when a group follows. The groups are appended after
    // X-OrvView-Version, so every main-group key comes before them.
    if (!keys.isEmpty()) {
        text += QStringLiteral("Actions=") + keys.join(u';') + QStringLiteral(";\n");
    }
    text += QStringLiteral("X-OrvView-Version=") + ProgramVersion() + u'\n';
    return (text + actions).toUtf8();
}

QByteArray MimePackageText(const QStringList& ownTypes) {
    const qsizetype prefixLength = QLatin1String(kOwnMimeTypePrefix).size();
    QByteArray xml;
    QXmlStreamWriter out(&xml);
    out.setAutoFormatting(true);
    out.writeStartDocument();
    out.writeDefaultNamespace(
        QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info"));
    out.writeStartElement(QStringLiteral("mime-info"));
    for (const QString& type : ownTypes) {
        // "image/x-orvview-pcx" yields the extension pcx, the comment "PCX picture" and the glob
        // "*.pcx".
        const QString extension = type.mid(prefixLength);
        out.writeStartElement(QStringLiteral("mime-type"));
        out.writeAttribute(QStringLiteral("type"), type);
        out.writeTextElement(QStringLiteral("comment"),
                             extension.toUpper() + QStringLiteral(" picture"));
        out.writeEmptyElement(QStringLiteral("glob"));
        // This attribute goes on the empty glob element just written, and the end element that
        // follows closes mime-type.
        out.writeAttribute(QStringLiteral("pattern"), QStringLiteral("*.") + extension);
        out.writeEndElement();
    }
    out.writeEndElement();
    out.writeEndDocument();
    return xml;
}

} // namespace orv::viewer
