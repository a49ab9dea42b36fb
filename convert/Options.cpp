/*
 * Parses orvconvert's command line into Options through Parser. Run walks the arguments: bare
 * words, "-" and everything after "--" become inputs, and each other argument goes to ParseOne.
 * ParseOne handles the flags and output settings itself; any other long option is looked up in
 * kStepOptions by ParseStep and appended as a Step, in command-line order. Each table row says how
 * its operation takes a value and, when a value is required, which Parser method reads it. Fail
 * keeps only the first error. Once the walk ends, Validate checks how inputs, -o, -d, --format and
 * --info combine, using the FormatRegistry. HelpText appends the registry's format lists to the
 * usage text.
 */
#include "convert/Options.h"

#include "common/Files.h"
#include "convert/KernelFile.h"
#include "picturebox/format/FormatRegistry.h"
#include "picturebox/imaging/cImageProcessDIB.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>
#include <utility>

namespace orv::convert {

namespace {

// Maps the --filter names to the engine's filter types. ReadFilter matches names ignoring case and
// lists them in this order when a value is bad.
constexpr std::pair<const char*, int32_t> kFilters[] = {
    {"blur", eBlur},       {"blurmore", eBlurMore},
    {"soften", eSoften},   {"softenmore", eSoftenMore},
    {"sharpen", eSharpen}, {"sharpenmore", eSharpenMore},
    {"unsharp", eUnSharp}, {"emboss", eEmboss},
    {"median", eMedian},   {"minimum", eMinimum},
    {"maximum", eMaximum},
};

QString Quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The text is parsed as 64-bit first, so a value past int32 is caught by the range check instead
// of wrapping. Text that is not a whole number fails.
std::optional<int32_t> IntIn(const QString& text, int64_t low, int64_t high) {
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    if (!ok || value < low || value > high) {
        return std::nullopt;
    }
    return static_cast<int32_t>(value);
}

// "WxH" with both sides within low..high.
std::optional<std::pair<int32_t, int32_t>> SizeOf(const QString& text, int32_t low, int32_t high) {
    // Only digits are accepted on each side, with "x" or "X" between, so signs, spaces and
    // decimals are refused. Example: "800x600" with limits 1..65535 gives (800, 600), while
    // "0x600" fails the lower bound.
    static const QRegularExpression kSize(QStringLiteral("^(\\d+)[xX](\\d+)$"));
    const QRegularExpressionMatch match = kSize.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const std::optional<int32_t> width = IntIn(match.captured(1), low, high);
    const std::optional<int32_t> height = IntIn(match.captured(2), low, high);
    if (!width || !height) {
        return std::nullopt;
    }
    return std::make_pair(*width, *height);
}

bool CanSaveExtension(const FormatRegistry& registry, const QString& extension) {
    const int32_t index = registry.FreeImageGetFormatIndex(extension);
    // An extension qualifies only when the registry knows it, its record can save, and it maps to
    // a FreeImage format.
    return index >= 0 && registry.FreeImageFormatCanSave(index) &&
           registry.GetFIFFormatFromExtension(extension) >= 0;
}

// Lists every extension of every record that can save, in lower case, joined by ", ". Used in
// messages and in the help.
QString SaveableExtensions(const FormatRegistry& registry) {
    QStringList list;
    for (int32_t i = 0; i < registry.FreeImageFormatCount(); ++i) {
        if (registry.FreeImageFormatCanSave(i)) {
            for (const QString& ext : registry.Record(i).Extensions) {
                list << ext.toLower();
            }
        }
    }
    return list.join(QStringLiteral(", "));
}

// The items joined by ", " into lines of at most 80 characters, each indented by two spaces.
QString WrappedList(const QStringList& items) {
    QString text;
    // Each line starts with one space and each item adds another, giving the two-space indent. An
    // item that would push the line past 80 characters starts a new line.
    QString line = QStringLiteral(" ");
    for (qsizetype i = 0; i < items.size(); ++i) {
        // Every item but the last carries its comma, so a comma never starts a line.
        const QString item = items[i] + (i + 1 < items.size() ? QStringLiteral(",") : QString());
        if (line.size() + 1 + item.size() > 80) {
            text += line + QLatin1Char('\n');
            line = QStringLiteral(" ");
        }
        line += QLatin1Char(' ') + item;
    }
    return text + line + QLatin1Char('\n');
}

// The help's list of the formats read (the registry's format keys with their extensions) and
// of the extensions written.
QString FormatsHelp() {
    const FormatRegistry registry;
    QStringList read;
    for (int32_t i = 0; i < registry.FreeImageFormatCount(); ++i) {
        const FormatRecord& record = registry.Record(i);
        // Only records that can load are listed as read.
        if (record.CanLoad) {
            read << record.Format + QStringLiteral(" (") +
                        record.Extensions.join(QLatin1Char(' ')).toLower() + QLatin1Char(')');
        }
    }
    return QStringLiteral("Formats read:\n") + WrappedList(read) +
           QStringLiteral("Extensions written:\n") +
           WrappedList(SaveableExtensions(registry).split(QStringLiteral(", ")));
}

struct StepOption;

// Walks the arguments; each option reads its value from "--name=value" or the next argument.
class Parser {
public:
    explicit Parser(const QStringList& arguments) : m_args(arguments) {}

    ParseResult Run();

    // Readers of an operation's value into its step (kStepOptions names them); false after a
    // usage error.
    bool ReadFilter(const StepOption& option, const QString& value, Step& step);
    bool ReadKernel(const StepOption& option, const QString& value, Step& step);
    bool ReadHue(const StepOption& option, const QString& value, Step& step);
    bool ReadPalette(const StepOption& option, const QString& value, Step& step);
    bool ReadRotate(const StepOption& option, const QString& value, Step& step);
    bool ReadFlip(const StepOption& option, const QString& value, Step& step);
    bool ReadSize(const StepOption& option, const QString& value, Step& step);

private:
    bool BadValue(const StepOption& option, const QString& value);
    // Only the first message is kept, so a later, more general message such as "unknown option"
    // never replaces a specific one.
    bool Fail(const QString& message) {
        if (m_error.isEmpty()) {
            m_error = message;
        }
        return false;
    }
    // The value of the current option: the text after "=", else the next argument.
    std::optional<QString> Required();
    bool ParseOne(const QString& arg);
    bool ParseStep(const QString& name);
    bool Validate();

    // This is a reference to the caller's list, which must outlive the parser.
    const QStringList& m_args;
    // The index of the next argument. Run and Required both advance it, so a value taken from the
    // next argument is never read again as an input.
    qsizetype m_pos = 0;
    QString m_option;                  // the option being parsed, as typed before any "="
    std::optional<QString> m_attached; // the text after "=", when there is one
    Options m_options;
    QString m_error;
    // This is true only right after a --kernel step, so a --weight can apply only to the kernel
    // just given.
    bool m_weightAllowed = false;
};

std::optional<QString> Parser::Required() {
    // An attached value wins, even an empty one from "--name=".
    if (m_attached) {
        return m_attached;
    }
    // A missing value at the end of the arguments is a usage error.
    if (m_pos >= m_args.size()) {
        Fail(QStringLiteral("option %1 needs a value").arg(m_option));
        return std::nullopt;
    }
    return m_args[m_pos++];
}

ParseResult Parser::Run() {
    bool optionsEnded = false;
    while (m_pos < m_args.size()) {
        const QString arg = m_args[m_pos++];
        // A lone "-" is taken as an input name, and after "--" every argument is.
        if (optionsEnded || arg == QLatin1String("-") || !arg.startsWith(QLatin1Char('-'))) {
            m_options.inputs << arg;
            continue;
        }
        if (arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (!ParseOne(arg)) {
            return {std::nullopt, m_error};
        }
    }
    // --help skips validation, so it works even without inputs or an output.
    if (!m_options.help && !Validate()) {
        return {std::nullopt, m_error};
    }
    return {std::move(m_options), QString()};
}

bool Parser::ParseOne(const QString& arg) {
    // Only long options split at "=". For "-o=x" the whole text is the option, which ends up
    // reported as unknown.
    const qsizetype eq = arg.startsWith(QLatin1String("--")) ? arg.indexOf(QLatin1Char('=')) : -1;
    m_option = eq < 0 ? arg : arg.left(eq);
    m_attached = eq < 0 ? std::nullopt : std::optional<QString>(arg.mid(eq + 1));
    // Short options keep their dash in name, and ParseStep is tried only for long ones, so
    // "-invert" is unknown.
    const QString name = m_option.startsWith(QLatin1String("--")) ? m_option.mid(2) : m_option;

    // Flags that take no value.
    const auto flag = [&](bool& target) {
        // Example: "--time=1" is refused rather than ignored.
        if (m_attached) {
            return Fail(QStringLiteral("option %1 takes no value").arg(m_option));
        }
        target = true;
        return true;
    };
    if (m_option == QLatin1String("-h") || m_option == QLatin1String("--help")) {
        return flag(m_options.help);
    }
    if (m_option == QLatin1String("--info")) {
        return flag(m_options.info);
    }
    if (m_option == QLatin1String("--overwrite")) {
        return flag(m_options.overwrite);
    }
    if (m_option == QLatin1String("--time")) {
        return flag(m_options.time);
    }
    if (m_option == QLatin1String("--fast")) {
        return flag(m_options.fast);
    }
    if (m_option == QLatin1String("-o") || m_option == QLatin1String("-d") ||
        m_option == QLatin1String("--format")) {
        const std::optional<QString> value = Required();
        if (!value) {
            return false;
        }
        // An empty value, as in "--format=", counts as missing.
        if (value->isEmpty()) {
            return Fail(QStringLiteral("option %1 needs a value").arg(m_option));
        }
        QString& target = m_option == QLatin1String("-o")   ? m_options.output
                          : m_option == QLatin1String("-d") ? m_options.folder
                                                            : m_options.format;
        // Each of -o, -d and --format may be given only once.
        if (!target.isEmpty()) {
            return Fail(QStringLiteral("option %1 is given twice").arg(m_option));
        }
        target = *value;
        return true;
    }
    if (m_option == QLatin1String("--quality") || m_option == QLatin1String("--threads")) {
        const std::optional<QString> value = Required();
        if (!value) {
            return false;
        }
        const bool quality = m_option == QLatin1String("--quality");
        // --quality accepts 1 to 100, and --threads accepts 1 to 256.
        const std::optional<int32_t> number =
            quality ? IntIn(*value, 1, 100) : IntIn(*value, 1, 256);
        if (!number) {
            return Fail(
                QStringLiteral("bad value %1 for %2: expected an integer from %3")
                    .arg(Quoted(*value), m_option,
                         quality ? QStringLiteral("1 to 100") : QStringLiteral("1 to 256")));
        }
        (quality ? m_options.quality : m_options.threads) = *number;
        return true;
    }
    if (m_option == QLatin1String("--weight")) {
        const std::optional<QString> value = Required();
        if (!value) {
            return false;
        }
        if (!m_weightAllowed) {
            return Fail(QStringLiteral("option --weight must follow --kernel"));
        }
        // Any int32 is accepted except zero, which is refused because the weight is the kernel's
        // divisor.
        const std::optional<int32_t> weight =
            IntIn(*value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
        if (!weight || *weight == 0) {
            return Fail(QStringLiteral("bad value %1 for --weight: expected a non-zero integer")
                            .arg(Quoted(*value)));
        }
        // m_weightAllowed guarantees the last step is the kernel just parsed. Its default weight,
        // set by ReadKernel, is replaced, and clearing the flag refuses a second --weight.
        m_options.steps.back().value = *weight;
        m_weightAllowed = false;
        return true;
    }
    // ParseStep answers false both for an unknown name and for a bad value; whether an error was
    // recorded tells the two apart below.
    if (m_option.startsWith(QLatin1String("--")) && ParseStep(name)) {
        return true;
    }
    if (!m_error.isEmpty()) {
        return false;
    }
    return Fail(QStringLiteral("unknown option %1").arg(m_option));
}

// How an operation takes its value: not at all, as an optional "--name=N" within limits that
// falls back to the editor's default, or always (after "=" or as the next argument), read by
// the option's reader.
enum class ValueForm { None, Amount, Required };

struct StepOption {
    const char* name;
    StepKind kind;
    ValueForm form;
    int32_t defaultValue;
    int32_t low;
    int32_t high;
    const char* expected; // what a bad value should have been, for the message
    bool (Parser::*read)(const StepOption&, const QString&, Step&);
};

// Rows with None or Amount need no reader, but every Required row has one, since ParseStep calls
// read without checking it. Examples: "--lighten" gives 10, "--lighten=-20" gives -20, and
// "--lighten=150" is refused.
constexpr StepOption kStepOptions[] = {
    {"grayscale", StepKind::Grayscale, ValueForm::None, 0, 0, 0, nullptr, nullptr},
    {"bw", StepKind::BlackAndWhite, ValueForm::None, 0, 0, 0, nullptr, nullptr},
    {"invert", StepKind::Invert, ValueForm::None, 0, 0, 0, nullptr, nullptr},
    {"websafe", StepKind::WebSafe, ValueForm::None, 0, 0, 0, nullptr, nullptr},
    {"lighten", StepKind::Lighten, ValueForm::Amount, 10, -100, 100,
     "a percentage from -100 to 100", nullptr},
    {"darken", StepKind::Darken, ValueForm::Amount, 240, 0, 255, "an integer from 0 to 255",
     nullptr},
    {"noise", StepKind::Noise, ValueForm::Amount, 50, 0, 100, "a percentage from 0 to 100",
     nullptr},
    {"filter", StepKind::Filter, ValueForm::Required, 0, 0, 0, nullptr, &Parser::ReadFilter},
    {"kernel", StepKind::Kernel, ValueForm::Required, 0, 0, 0, nullptr, &Parser::ReadKernel},
    {"colourise", StepKind::Colourise, ValueForm::Required, 0, -1, 5, "a hue from -1 to 5",
     &Parser::ReadHue},
    {"palette", StepKind::Palette, ValueForm::Required, 0, 0, 0, "a palette file",
     &Parser::ReadPalette},
    {"rotate", StepKind::Rotate, ValueForm::Required, 0, 0, 0, "left or right",
     &Parser::ReadRotate},
    {"flip", StepKind::Flip, ValueForm::Required, 0, 0, 0, "h, v or both", &Parser::ReadFlip},
    {"resample", StepKind::Resample, ValueForm::Required, 0, 1, 65535,
     "WIDTHxHEIGHT, each 1 to 65535", &Parser::ReadSize},
    {"fit", StepKind::Fit, ValueForm::Required, 0, 1, 65535, "WIDTHxHEIGHT, each 1 to 65535",
     &Parser::ReadSize},
};

// The operations; false with no error set means the name is not an operation.
bool Parser::ParseStep(const QString& name) {
    // The lookup is by exact, case-sensitive name, so "--Blur" is an unknown option.
    const StepOption* option = nullptr;
    for (const StepOption& candidate : kStepOptions) {
        if (name == QLatin1String(candidate.name)) {
            option = &candidate;
        }
    }
    if (option == nullptr) {
        return false;
    }
    Step step;
    step.name = name;
    step.kind = option->kind;
    switch (option->form) {
    case ValueForm::None:
        // Example: "--invert=1" is an error.
        if (m_attached) {
            return Fail(QStringLiteral("option %1 takes no value").arg(m_option));
        }
        break;
    case ValueForm::Amount:
        // Amount options take a value only after "=", so in "--lighten 20" the amount stays 10 and
        // "20" becomes an input.
        step.value = option->defaultValue;
        if (m_attached) {
            const std::optional<int32_t> value = IntIn(*m_attached, option->low, option->high);
            if (!value) {
                return BadValue(*option, *m_attached);
            }
            step.value = *value;
        }
        break;
    case ValueForm::Required: {
        const std::optional<QString> value = Required();
        // The reader fills in the step and records its own error.
        if (!value || !(this->*option->read)(*option, *value, step)) {
            return false;
        }
        break;
    }
    }
    // Only a kernel just given takes a --weight.
    m_weightAllowed = option->kind == StepKind::Kernel;
    m_options.steps.push_back(std::move(step));
    return true;
}

// The message uses the option as typed, e.g. "bad value "up" for --rotate: expected left or
// right".
bool Parser::BadValue(const StepOption& option, const QString& value) {
    return Fail(QStringLiteral("bad value %1 for %2: expected %3")
                    .arg(Quoted(value), m_option, QString::fromLatin1(option.expected)));
}

bool Parser::ReadFilter(const StepOption&, const QString& value, Step& step) {
    for (const auto& [filterName, type] : kFilters) {
        // The match ignores case, so "Blur" works. step.value becomes the engine's filter type.
        if (value.compare(QLatin1String(filterName), Qt::CaseInsensitive) == 0) {
            step.value = type;
            return true;
        }
    }
    QStringList names;
    for (const auto& filter : kFilters) {
        names << QLatin1String(filter.first);
    }
    // The message lists the names in the table's order.
    return Fail(QStringLiteral("bad value %1 for %2: expected one of %3")
                    .arg(Quoted(value), m_option, names.join(QStringLiteral(", "))));
}

bool Parser::ReadKernel(const StepOption&, const QString& value, Step& step) {
    QByteArray text;
    FileProblem problem = FileProblem::None;
    // The file is read within the kTextFileMaxBytes limit, and a failure message includes the
    // problem's text.
    if (!ReadRegularTextFile(value, kTextFileMaxBytes, text, &problem)) {
        return Fail(QStringLiteral("cannot read kernel file %1: %2")
                        .arg(Quoted(value), QString::fromUtf8(FileProblemText(problem))));
    }
    const KernelParse kernel = ParseKernelText(QString::fromUtf8(text));
    if (!kernel.error.isEmpty()) {
        return Fail(QStringLiteral("bad kernel file %1: %2").arg(Quoted(value), kernel.error));
    }
    step.file = value;
    step.kernel = kernel.rows;
    // Without --weight the kernel's own sum, as the built-in filters use (1 for a sum of 0,
    // which would otherwise blacken the picture).
    int32_t sum = 0;
    for (const auto& row : step.kernel) {
        for (int16_t cell : row) {
            sum += cell;
        }
    }
    // Example: a 3x3 kernel of all 1s sums to 9, which becomes the weight. A centre 8 surrounded
    // by eight -1 cells sums to 0, so it gets 1.
    step.value = sum == 0 ? 1 : sum;
    return true;
}

bool Parser::ReadHue(const StepOption& option, const QString& value, Step& step) {
    bool number = false;
    // Fractions are accepted, so "2.5" is kept. NaN and infinity are refused before the range
    // check.
    const float hue = value.toFloat(&number);
    if (!number || !std::isfinite(hue) || hue < static_cast<float>(option.low) ||
        hue > static_cast<float>(option.high)) {
        return BadValue(option, value);
    }
    step.hue = hue;
    return true;
}

bool Parser::ReadPalette(const StepOption& option, const QString& value, Step& step) {
    // An empty path is reported as a bad value.
    if (value.isEmpty()) {
        return BadValue(option, value);
    }
    // Checked here so that a pipe or device fails at once, not after the first load.
    QByteArray text;
    FileProblem problem = FileProblem::None;
    if (!ReadRegularTextFile(value, kTextFileMaxBytes, text, &problem)) {
        return Fail(QStringLiteral("cannot read palette file %1: %2")
                        .arg(Quoted(value), QString::fromUtf8(FileProblemText(problem))));
    }
    // Only the path is kept in the step; the text read here is discarded.
    step.file = value;
    return true;
}

bool Parser::ReadRotate(const StepOption& option, const QString& value, Step& step) {
    if (value != QLatin1String("left") && value != QLatin1String("right")) {
        return BadValue(option, value);
    }
    // "right" gives 1 and "left" gives 0.
    step.value = value == QLatin1String("right") ? 1 : 0;
    return true;
}

bool Parser::ReadFlip(const StepOption& option, const QString& value, Step& step) {
    static const QStringList kFlips{QStringLiteral("h"), QStringLiteral("v"),
                                    QStringLiteral("both")};
    // The match is exact and case-sensitive, and the value is the index in kFlips: 0 for h, 1 for
    // v, 2 for both.
    const qsizetype index = kFlips.indexOf(value);
    if (index < 0) {
        return BadValue(option, value);
    }
    step.value = static_cast<int32_t>(index);
    return true;
}

bool Parser::ReadSize(const StepOption& option, const QString& value, Step& step) {
    // Both sides must lie within the option's own limits of 1 to 65535.
    const std::optional<std::pair<int32_t, int32_t>> size = SizeOf(value, option.low, option.high);
    if (!size) {
        return BadValue(option, value);
    }
    step.width = size->first;
    step.height = size->second;
    return true;
}

bool Parser::Validate() {
    const FormatRegistry registry;
    // The order of these checks decides which message is reported when several apply.
    if (m_options.inputs.isEmpty()) {
        return Fail(QStringLiteral("no input files"));
    }
    if (m_options.info) {
        // --info refuses -o, -d, --format and any operation.
        if (!m_options.output.isEmpty() || !m_options.folder.isEmpty() ||
            !m_options.format.isEmpty() || !m_options.steps.empty()) {
            return Fail(QStringLiteral("--info takes no -o, -d, --format or operations"));
        }
        return true;
    }
    // Exactly one of -o and -d is required. When both are empty the message asks for an output;
    // when both are given it refuses the pair.
    if (m_options.output.isEmpty() == m_options.folder.isEmpty()) {
        return Fail(m_options.output.isEmpty()
                        ? QStringLiteral("no output: give -o OUTPUT or -d FOLDER")
                        : QStringLiteral("-o and -d cannot be used together"));
    }
    if (!m_options.output.isEmpty()) {
        if (m_options.inputs.size() != 1) {
            return Fail(QStringLiteral("-o takes exactly one input (%1 given); use -d FOLDER")
                            .arg(m_options.inputs.size()));
        }
        if (!m_options.format.isEmpty()) {
            return Fail(QStringLiteral("--format needs -d; with -o the output's extension names "
                                       "the format"));
        }
        // A dot counts only when it comes after the last "/", so "out.d/picture" has no extension,
        // while ".png" as a whole name gives "png".
        const int32_t dot = static_cast<int32_t>(m_options.output.lastIndexOf(QLatin1Char('.')));
        const QString extension = dot > m_options.output.lastIndexOf(QLatin1Char('/'))
                                      ? m_options.output.mid(dot + 1)
                                      : QString();
        if (!CanSaveExtension(registry, extension)) {
            return Fail(QStringLiteral("cannot save %1: the extension must be one of %2")
                            .arg(Quoted(m_options.output), SaveableExtensions(registry)));
        }
    }
    if (!m_options.format.isEmpty()) {
        // One leading dot is dropped, so "--format .png" and "--format png" mean the same, and the
        // stored format has no dot for OutputPathFor.
        if (m_options.format.startsWith(QLatin1Char('.'))) {
            m_options.format.remove(0, 1);
        }
        if (!CanSaveExtension(registry, m_options.format)) {
            return Fail(QStringLiteral("bad value %1 for --format: expected one of %2")
                            .arg(Quoted(m_options.format), SaveableExtensions(registry)));
        }
    }
    return true;
}

} // namespace

// The Parser holds a reference to arguments, which stays alive for the whole call.
ParseResult ParseOptions(const QStringList& arguments) {
    return Parser(arguments).Run();
}

QString HelpText() {
    const QString usage = QStringLiteral(
        "Usage: orvconvert [OPTIONS] INPUT... (-o OUTPUT | -d FOLDER [--format EXT])\n"
        "       orvconvert --info INPUT...\n"
        "\n"
        "Loads pictures as the viewer does, applies the operations in the order given, and\n"
        "saves the result. No window or display is needed.\n"
        "\n"
        "Output:\n"
        "  -o OUTPUT              one input, one output; the format follows OUTPUT's extension\n"
        "  -d FOLDER              many inputs into FOLDER, each under its own name\n"
        "  --format EXT           with -d: save in this format (extension), not the input's\n"
        "  --overwrite            replace existing output files (never done otherwise)\n"
        "  --quality Q            JPEG quality 1..100 (default 85)\n"
        "  --threads N            pictures processed in parallel with -d, each decoded by a\n"
        "                         process of its own (default: number of cores); with -o,\n"
        "                         threads for the filter passes and the TIFF encoding\n"
        "  --fast                 when the first operation is --fit or --resample, decode a\n"
        "                         JPEG at 1/2, 1/4 or 1/8 of its size when that is still at\n"
        "                         least the size it is scaled to (same output size, pixels\n"
        "                         not identical to the full decode's)\n"
        "  --info                 print one line per input: path, format key, width x height,\n"
        "                         file size, frames (of an animation; 1 for a still\n"
        "                         picture); takes no output or operations\n"
        "  --time                 print the duration of each step (load, operations, save)\n"
        "  -h, --help             show this text\n"
        "  --version              print the program's name and version\n"
        "\n"
        "Operations (applied in the order given; each may be repeated):\n"
        "  --filter NAME          blur, blurmore, soften, softenmore, sharpen, sharpenmore,\n"
        "                         unsharp, emboss, median, minimum, maximum\n"
        "  --kernel FILE          custom convolution kernel: rows of integers forming an odd\n"
        "                         square; the first row is the kernel's row y = -h (one line\n"
        "                         below on screen); blank lines and lines starting with # are\n"
        "                         skipped\n"
        "  --weight N             divisor of the preceding --kernel (non-zero; default the sum\n"
        "                         of its cells, or 1 when they sum to 0)\n"
        "  --grayscale            grey levels\n"
        "  --bw                   black and white with error diffusion\n"
        "  --invert               negative\n"
        "  --lighten[=N]          raise lightness by N percent, -100..100 (default 10)\n"
        "  --darken[=N]           scale channels by N/255, 0..255 (default 240)\n"
        "  --noise[=PERCENT]      add random noise to PERCENT of the pixels, 0..100 (default 50)\n"
        "  --colourise=HUE        tint with HUE (-1..5, the colour strip of the viewer's dialog),\n"
        "                         each pixel keeping its lightness\n"
        "  --palette FILE         reduce to the colours of a palette file with error diffusion\n"
        "  --websafe              the same with the shipped web-safe palette (PAL/216ie.pal)\n"
        "  --rotate left|right    quarter turn counter-clockwise or clockwise\n"
        "  --flip h|v|both        mirror left-right, top-bottom or both\n"
        "  --resample WxH         bilinear resample to W x H pixels\n"
        "  --fit WxH              resample to the largest size that fits inside W x H, keeping\n"
        "                         the aspect ratio\n"
        "\n"
        "Exit status: 0 success, 1 an operation failed, 2 usage error, 3 a picture could not be\n"
        "loaded, 4 a picture could not be saved (the lowest of these when several files fail).\n"
        "A batch goes on after a failed file and reports how many failed.\n");
    // The format lists are built from the registry each time the help is produced.
    return usage + QStringLiteral("\n") + FormatsHelp();
}

} // namespace orv::convert
