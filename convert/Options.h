#pragma once
// The command line of orvconvert as data: the inputs, where the results go, and the picture
// operations in the order they were given. Parsing never touches a picture; it only reads the
// kernel file of --kernel, so that a malformed kernel is a usage error like any other bad value.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace orv::convert {

// Exit codes of the program.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1; // an operation on a picture failed
inline constexpr int kExitUsage = 2;
inline constexpr int kExitLoad = 3;
inline constexpr int kExitSave = 4;

enum class StepKind {
    Filter, // value: gEFilterTypes
    Kernel, // kernel and value (the weight)
    Grayscale,
    BlackAndWhite,
    Invert,
    Lighten,   // value: percent
    Darken,    // value: 0..255, the factor in 255ths
    Noise,     // value: percent
    Colourise, // hue
    Palette,   // file
    WebSafe,   // the shipped palette beside the program
    Rotate,    // value: 1 clockwise, 0 counter-clockwise
    Flip,      // value: FlipOrientations (0 left-right, 1 top-bottom, 2 both)
    Resample,  // width, height in picture pixels
    Fit,       // width, height of the box to fit inside
};

struct Step {
    StepKind kind = StepKind::Grayscale;
    QString name; // the option as given, without dashes, for messages and --time
    int32_t value = 0;
    int32_t width = 0;
    int32_t height = 0;
    float hue = 0.0f;
    QString file;
    // Rows of the kernel as in its file: row 0 is the kernel's row y = -half.
    std::vector<std::vector<int16_t>> kernel;
};

struct Options {
    bool help = false;
    bool info = false;
    bool overwrite = false;
    bool time = false;
    // A first --fit or --resample starts from a reduced decode (ScaledLoad.h).
    bool fast = false;
    QStringList inputs;
    QString output; // -o
    QString folder; // -d
    QString format; // --format, an extension without dot as given
    int32_t quality = 85;
    int32_t threads = 0; // 0: the number of cores
    std::vector<Step> steps;
};

struct ParseResult {
    std::optional<Options> options; // empty on a usage error
    QString error;                  // names the bad option or value
};

// Parses the arguments after the program name.
ParseResult ParseOptions(const QStringList& arguments);

// The text of --help.
QString HelpText();

} // namespace orv::convert
