// Each edit of the picture editor against the engine called directly on a DIB made from the
// same picture, and the orientation of the results as seen on screen.

#include "picturebox/document/PictureEditor.h"
#include "picturebox/imaging/Combine.h"
#include "picturebox/imaging/Flip.h"
#include "picturebox/imaging/RotateQuarter.h"
#include "picturebox/imaging/cPalette.h"
#include "tests/document/EditorFixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace orv {
namespace {

using testing::DibOf;
using testing::FlatPicture;
using testing::Load;
using testing::PictureOf;
using testing::RandomPicture;
using testing::TopRowPicture;

// The editor's engine and the direct engine get the same seed, so both add the same noise.
constexpr uint32_t kNoiseSeed = 1234;

// A palette file of black, white, red, green and blue, CR LF lines.
QString WritePalette(const QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("five.pal"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        "JASC-PAL\r\n0100\r\n5\r\n0 0 0\r\n255 255 255\r\n255 0 0\r\n0 255 0\r\n0 0 255\r\n");
    return path;
}

// One edit, run once through the editor and once as the matching direct engine call.
struct EditCase {
    const char* name;
    std::function<void(PictureEditor&)> edit;
    // The same operation on the DIB; returns the resulting DIB.
    std::function<cDIBSection(cImageProcessDIB&, cDIBSection&)> engine;
};

// For engine calls that change the DIB in place: the changed DIB is moved out as the result.
cDIBSection Same(cDIBSection& dib) {
    return std::move(dib);
}

// Gives the pass a blank scratch DIB of the same size and then returns the first DIB, so the pass
// must leave its result in dib, not in work.
cDIBSection WithWork(cDIBSection& dib,
                     const std::function<void(cDIBSection&, cDIBSection&)>& pass) {
    cDIBSection work;
    work.Create(dib.Width(), dib.Height());
    pass(dib, work);
    return std::move(dib);
}

std::vector<EditCase> EditCases(const QString& palettePath) {
    std::vector<EditCase> cases;
    // The loop runs up to and including eCount, each type with weight 3.
    for (int32_t type = eBlur; type <= eCount; ++type) {
        cases.push_back({"ApplyFilter", [type](PictureEditor& e) { e.ApplyFilter(type, 3); },
                         [type](cImageProcessDIB& engine, cDIBSection& dib) {
                             return WithWork(dib, [&](cDIBSection& d, cDIBSection& s) {
                                 // Weight and type are set on the engine before ProcessImage runs.
                                 engine.FilterWeight(3);
                                 engine.FilterType(type);
                                 engine.ProcessImage(d, s);
                             });
                         }});
    }
    cases.push_back({"Darken", [](PictureEditor& e) { e.Darken(); },
                     [](cImageProcessDIB& engine, cDIBSection& dib) {
                         // The editor's Darken must equal Fade with 240, and its Lighten equal
                         // Lighten with 10.
                         engine.Fade(dib, 240);
                         return Same(dib);
                     }});
    cases.push_back({"Lighten", [](PictureEditor& e) { e.Lighten(); },
                     [](cImageProcessDIB& engine, cDIBSection& dib) {
                         engine.Lighten(dib, 10);
                         return Same(dib);
                     }});
    cases.push_back({"Grayscale", [](PictureEditor& e) { e.Grayscale(); },
                     [](cImageProcessDIB& engine, cDIBSection& dib) {
                         engine.Grayscale(dib);
                         return Same(dib);
                     }});
    cases.push_back({"AddNoise",
                     [](PictureEditor& e) {
                         // The seed goes into the editor's own engine through Engine() before the
                         // noise is added.
                         e.Engine().SeedNoise(kNoiseSeed);
                         e.AddNoise();
                     },
                     [](cImageProcessDIB& engine, cDIBSection& dib) {
                         engine.SeedNoise(kNoiseSeed);
                         engine.AddNoise(dib, 50, true);
                         return Same(dib);
                     }});
    cases.push_back({"BlackAndWhite", [](PictureEditor& e) { e.BlackAndWhite(); },
                     [](cImageProcessDIB& engine, cDIBSection& dib) {
                         return WithWork(dib, [&](cDIBSection& d, cDIBSection& w) {
                             engine.BlackAndWhite(d, w);
                         });
                     }});
    cases.push_back({"ColouriseWithHue", [](PictureEditor& e) { e.ColouriseWithHue(2.5f); },
                     [](cImageProcessDIB& engine, cDIBSection& dib) {
                         // ColouriseWithHue(2.5) must equal Colourise with the same hue and a
                         // second argument of 0.5.
                         engine.Colourise(dib, 2.5f, 0.5f);
                         return Same(dib);
                     }});
    cases.push_back({"LoadPalette",
                     [palettePath](PictureEditor& e) { EXPECT_TRUE(e.LoadPalette(palettePath)); },
                     [palettePath](cImageProcessDIB& engine, cDIBSection& dib) {
                         cPalette palette;
                         // Both sides read the same palette file; the editor's LoadPalette must
                         // report success too.
                         EXPECT_TRUE(palette.LoadFromFile(palettePath.toStdString()));
                         return WithWork(dib, [&](cDIBSection& d, cDIBSection& w) {
                             engine.ApplyPalette(d, w, palette);
                         });
                     }});
    for (int32_t orientation : {0, 1, 2, 5}) {
        cases.push_back({"Flip", [orientation](PictureEditor& e) { e.Flip(orientation); },
                         [orientation](cImageProcessDIB&, cDIBSection& dib) {
                             // The flip works on the DIB's view in place, so the same DIB is
                             // returned.
                             imaging::Flip(dib.View(), orientation);
                             return Same(dib);
                         }});
    }
    for (bool clockWise : {true, false}) {
        cases.push_back({"Rotate",
                         [clockWise](PictureEditor& e) { EXPECT_FALSE(e.Rotate(clockWise)); },
                         [clockWise](cImageProcessDIB&, cDIBSection& dib) {
                             return std::move(*imaging::RotateQuarter(dib, clockWise));
                         }});
    }
    cases.push_back(
        {"Resample", [](PictureEditor& e) { e.Resample(11, 4); },
         [](cImageProcessDIB&, cDIBSection& dib) { return std::move(*dib.Resample(4, 11)); }});
    cases.push_back({"Invert", [](PictureEditor& e) { e.Invert(); },
                     [](cImageProcessDIB&, cDIBSection& dib) {
                         // Inverts every byte of each 3-byte-per-pixel row, width * 3 bytes,
                         // stepping rows by the stride so any padding is left alone.
                         const imaging::Bgr24View view = dib.View();
                         for (int32_t y = 0; y < view.height; ++y) {
                             for (int32_t x = 0; x < view.width * 3; ++x) {
                                 view.data[y * view.stride + x] =
                                     static_cast<uint8_t>(255 - view.data[y * view.stride + x]);
                             }
                         }
                         return Same(dib);
                     }});
    return cases;
}

// Each edit runs twice: once on a document that holds the only reference to its picture (the
// edit may then work in those pixels), once with the picture also handed out before the edit,
// which must come through untouched.
TEST(PictureEditor, EveryEditEqualsTheEngineOnADibOfTheSamePicture) {
    QTemporaryDir dir;
    const QString palettePath = WritePalette(dir);
    const Picture original = RandomPicture(7, 5);
    for (const EditCase& c : EditCases(palettePath)) {
        for (const bool handOut : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (handOut ? ", picture handed out" : ""));
            PictureDocument document;
            Load(document, original);
            Picture handedOut;
            if (handOut) {
                // Handing the picture out before the edit keeps a second reference to the pixels,
                // which the check after the edit requires to stay equal to the original.
                handedOut = document.Source();
            }
            PictureEditor editor(document);
            c.edit(editor);

            cImageProcessDIB engine;
            // The DIB is made from the untouched original, not from the edited document.
            cDIBSection dib = DibOf(original);
            const Picture expected = PictureOf(c.engine(engine, dib));
            ASSERT_EQ(document.Source().size(), expected.size());
            EXPECT_EQ(document.Source(), expected);
            // Whatever the edit, the committed picture stays RGB32.
            EXPECT_EQ(document.Source().format(), QImage::Format_RGB32);
            if (handOut) {
                EXPECT_EQ(handedOut, original);
            }
        }
    }
}

TEST(PictureEditor, EditsKeepTheTopRowOnTop) {
    const QRgb red = qRgb(255, 0, 0);
    const Picture original = TopRowPicture(5, 4, red);
    // Each sequence must bring the picture back to the original, with the red row still on top.
    const std::vector<std::pair<const char*, std::function<void(PictureEditor&)>>> sequences = {
        {"flip vertically twice",
         [](PictureEditor& e) {
             e.Flip(Verticle);
             e.Flip(Verticle);
         }},
        {"four clockwise turns",
         [](PictureEditor& e) {
             for (int i = 0; i < 4; ++i) {
                 e.Rotate(true);
             }
         }},
        {"four counter-clockwise turns",
         [](PictureEditor& e) {
             for (int i = 0; i < 4; ++i) {
                 e.Rotate(false);
             }
         }},
        {"resample to the same size", [](PictureEditor& e) { e.Resample(5, 4); }},
    };
    for (const auto& [name, edit] : sequences) {
        SCOPED_TRACE(name);
        PictureDocument document;
        Load(document, original);
        PictureEditor editor(document);
        edit(editor);
        EXPECT_EQ(document.Source(), original);
    }
}

TEST(PictureEditor, FiltersOnAFlatPictureLeaveItUnchanged) {
    const Picture flat = FlatPicture(6, 5, qRgb(90, 140, 30));
    // On one flat colour these neighbourhood filters see equal neighbours everywhere, so every
    // pixel must keep its colour.
    for (int32_t type : {eBlur, eBlurMore, eSoften, eSoftenMore, eUnSharp, eMedian}) {
        SCOPED_TRACE(type);
        PictureDocument document;
        Load(document, flat);
        PictureEditor editor(document);
        editor.ApplyFilter(type);
        EXPECT_EQ(document.Source(), flat);
    }
}

TEST(PictureEditor, EmbossLooksOneLineUpOnScreen) {
    // Emboss stores 127 + max(0, the pixel up-right minus the pixel down-left). With a white
    // top row, the inner pixels of the second row see white up-right and become white; the rows
    // below see black and become 127. Reversed rows would give the opposite.
    PictureDocument document;
    Load(document, TopRowPicture(4, 4, qRgb(255, 255, 255)));
    PictureEditor editor(document);
    editor.ApplyFilter(eEmboss);
    const Picture& result = document.Source();
    // Only the inner columns 1 and 2 are checked; 127 + (255 - 0) exceeds 255, and row 1 is
    // expected at 255.
    for (int x = 1; x <= 2; ++x) {
        EXPECT_EQ(result.pixel(x, 1), qRgb(255, 255, 255)) << x;
        EXPECT_EQ(result.pixel(x, 2), qRgb(127, 127, 127)) << x;
    }
}

TEST(PictureEditor, RotateTurnsAQuarterAboutTheScreen) {
    // 4 x 2 with a distinct top-left pixel: clockwise it lands top-right, counter-clockwise
    // bottom-left, and the picture becomes 2 x 4.
    Picture original = RandomPicture(4, 2);
    const QRgb topLeft = original.pixel(0, 0);
    for (const auto& [clockWise, x, y] :
         std::vector<std::tuple<bool, int, int>>{{true, 1, 0}, {false, 0, 3}}) {
        PictureDocument document;
        Load(document, original);
        PictureEditor editor(document);
        editor.Rotate(clockWise);
        ASSERT_EQ(document.Source().size(), QSize(2, 4));
        EXPECT_EQ(document.Source().pixel(x, y), topLeft) << clockWise;
    }
}

TEST(PictureEditor, TwoTurnsEqualAFlipOfBothAxes) {
    // Sizes include 1 x 1 and odd widths and heights, where a turn and a flip could place the
    // middle row or column differently.
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{1, 1}, {4, 2}, {3, 5}, {6, 7}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const Picture original = RandomPicture(w, h);
        PictureDocument turned;
        Load(turned, original);
        PictureEditor turner(turned);
        // Two counter-clockwise quarter turns make a half turn, which must equal a flip of both
        // axes.
        turner.Rotate(false);
        turner.Rotate(false);
        PictureDocument flipped;
        Load(flipped, original);
        PictureEditor flipper(flipped);
        flipper.Flip(Hor_And_Vert);
        EXPECT_EQ(turned.Source(), flipped.Source());
    }
}

TEST(PictureEditor, CombinePictures) {
    const Picture picture = RandomPicture(5, 4);
    {
        SCOPED_TRACE("equal pictures average to the same picture");
        PictureDocument document;
        Load(document, picture);
        PictureEditor editor(document);
        // With the default type, combining a picture with itself gives that picture.
        editor.CombinePictures(picture, picture);
        EXPECT_EQ(document.Source(), picture);
    }
    {
        SCOPED_TRACE("lightest keeps red over dark blue, by the green-blue measure");
        const Picture red = FlatPicture(3, 3, qRgb(255, 0, 0));
        PictureDocument document;
        Load(document, red);
        PictureEditor editor(document);
        editor.CombinePictures(red, FlatPicture(3, 3, qRgb(0, 0, 64)), eLightest);
        EXPECT_EQ(document.Source(), red);
    }
    {
        SCOPED_TRACE("a smaller first picture is painted at the top-left; the size stays");
        PictureDocument document;
        Load(document, picture);
        PictureEditor editor(document);
        const Picture white = FlatPicture(2, 3, qRgb(255, 255, 255));
        // With eAdd and weights 1.0 and 0.0, the 2 x 3 white picture sits at the top-left and the
        // rest keeps the second picture's pixels.
        editor.CombinePictures(white, picture, eAdd, 1.0f, 0.0f);
        ASSERT_EQ(document.Source().size(), picture.size());
        // copy() makes separate pixels, so setPixel on expected leaves picture unchanged.
        Picture expected = picture.copy();
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 2; ++x) {
                expected.setPixel(x, y, qRgb(255, 255, 255));
            }
        }
        EXPECT_EQ(document.Source(), expected);
    }
    {
        SCOPED_TRACE("an unknown type commits the first picture as it is");
        PictureDocument document;
        Load(document, FlatPicture(5, 4, qRgb(1, 2, 3)));
        PictureEditor editor(document);
        // Type 7 matches no combine type; the result is the first picture unchanged, size and
        // pixels.
        editor.CombinePictures(picture, FlatPicture(5, 4, qRgb(0, 0, 0)), 7);
        EXPECT_EQ(document.Source(), picture);
    }
}

TEST(PictureEditor, CustomKernelCarriesOverToApplyFilter) {
    // A kernel that copies the pixel to the right (x offset +1), applied with weight 1.
    FilterArray2D kernel(-1, 1, -1, 1);
    kernel(1, 0) = 1;
    const Picture original = RandomPicture(6, 5);
    PictureDocument document;
    Load(document, original);
    PictureEditor editor(document);
    editor.AddCustomFilter(kernel);
    EXPECT_EQ(document.Source(), original) << "storing a kernel draws nothing";
    editor.ApplyFilter(eCustom, 1);
    const Picture& result = document.Source();
    // Only the inner 4 x 3 block of the 6 x 5 picture is filtered; its pixels take their right
    // neighbour's value.
    for (int y = 1; y < 4; ++y) {
        for (int x = 1; x < 5; ++x) {
            EXPECT_EQ(result.pixel(x, y), original.pixel(x + 1, y)) << x << "," << y;
        }
    }
    EXPECT_EQ(result.pixel(0, 2), original.pixel(0, 2)) << "the frame keeps its pixels";
}

TEST(PictureEditor, CustomWithoutAKernelOfItsOwnReusesTheLastBuiltInOne) {
    // Blur leaves its 3 x 3 box kernel in the one engine; eCustom with weight 9 blurs again.
    const Picture original = RandomPicture(6, 5);
    PictureDocument twice;
    Load(twice, original);
    PictureEditor editor(twice);
    editor.ApplyFilter(eBlur);
    // With no kernel of its own, eCustom uses the kernel Blur left in the engine, and weight 9
    // makes the result equal a second Blur.
    editor.ApplyFilter(eCustom, 9);

    PictureDocument blurredTwice;
    Load(blurredTwice, original);
    PictureEditor reference(blurredTwice);
    reference.ApplyFilter(eBlur);
    reference.ApplyFilter(eBlur);
    EXPECT_EQ(twice.Source(), blurredTwice.Source());
}

TEST(PictureEditor, APictureKeptInAnotherFormatIsEditedAsPlainRgb) {
    // A picture kept without the commit step may be in any format; the edit works on its plain
    // RGB32 form and leaves a committed RGB32 picture.
    const Picture original = RandomPicture(5, 3);
    PictureDocument document;
    // Passing false keeps the RGB888 picture without the commit step.
    document.SetSource(original.convertToFormat(QImage::Format_RGB888), false);
    PictureEditor editor(document);
    // Two inverts and two opposite turns cancel out, so only the format changes, to RGB32.
    editor.Invert();
    editor.Invert();
    editor.Rotate(true);
    editor.Rotate(false);
    EXPECT_EQ(document.Source().format(), QImage::Format_RGB32);
    EXPECT_EQ(document.Source(), original);
}

TEST(PictureEditor, ArrayDeclaredFromZeroLeavesTheLowerCellsZero) {
    FilterArray2D array(0, 2, 0, 1);
    array(2, 1) = 4;
    PictureDocument document;
    // The document holds no picture, yet storing a kernel still reaches the engine.
    PictureEditor editor(document);
    editor.AddCustomFilter(array);
    // The engine's array has size 5 and cell (-2, -1) reads 0: the stored array reaches from -2 to
    // 2, and the cells below zero that the declared array lacks stay zero.
    EXPECT_EQ(editor.Engine().FilterArraySize(), 5);
    EXPECT_EQ(editor.Engine().FilterValue(2, 1), 4);
    EXPECT_EQ(editor.Engine().FilterValue(-2, -1), 0);
}

struct Recorded {
    QStringList events;
    int yields = 0;
};

// The callbacks capture recorded by reference, so it must outlive every edit that reports
// progress.
EditorProgress RecordInto(Recorded& recorded) {
    EditorProgress progress;
    progress.ProcessInit = [&recorded](int32_t max, const QString& d) {
        recorded.events << QStringLiteral("ProcessInit %1 %2").arg(max).arg(d);
    };
    progress.Process = [&recorded](int32_t value, const QString& d) {
        recorded.events << QStringLiteral("Process %1 %2").arg(value).arg(d);
    };
    progress.ProcessComplete = [&recorded](const QString& d) {
        recorded.events << QStringLiteral("ProcessComplete %1").arg(d);
    };
    progress.Yield = [&recorded] { ++recorded.yields; };
    return progress;
}

TEST(PictureEditor, ProgressEventsArriveWithTheEnginesDescriptions) {
    struct ProgressCase {
        const char* name;
        std::function<void(PictureEditor&)> edit;
        QStringList expected;
    };
    // Positions are traced from the 4 x 3 picture: Grayscale counts columns 0 to 3; Blur counts
    // bytes of inner columns 1 and 2, 3 and 6, up to (4 - 2) * 3 = 6; on a 1-pixel-wide picture
    // that maximum is (1 - 2) * 3 = -3.
    const std::vector<ProgressCase> cases = {
        {"Grayscale (per column, position x)",
         [](PictureEditor& e) { e.Grayscale(); },
         {"ProcessInit 3 Grayscale", "Process 0 Grayscale", "Process 1 Grayscale",
          "Process 2 Grayscale", "Process 3 Grayscale", "ProcessComplete Grayscale"}},
        {"Blur (inner columns, byte positions)",
         [](PictureEditor& e) { e.ApplyFilter(eBlur); },
         {"ProcessInit 6 Blur", "Process 3 Blur", "Process 6 Blur", "ProcessComplete Blur"}},
        {"a 1 x 1 picture is too small to filter",
         [](PictureEditor& e) {
             // The picture is first resampled to 1 x 1, which leaves no inner pixels for Blur.
             e.Resample(1, 1);
             e.ApplyFilter(eBlur);
         },
         {"ProcessInit -3 Blur", "ProcessComplete Blur"}},
        {"Count raises nothing", [](PictureEditor& e) { e.ApplyFilter(eCount); }, {}},
    };
    for (const ProgressCase& c : cases) {
        SCOPED_TRACE(c.name);
        PictureDocument document;
        Load(document, RandomPicture(4, 3));
        PictureEditor editor(document);
        Recorded recorded;
        editor.SetProgress(RecordInto(recorded));
        c.edit(editor);
        EXPECT_EQ(recorded.events, c.expected);
        // Yields are checked only for edits that raised events.
        if (!c.expected.isEmpty()) {
            // The start and the end of a pass always yield; the throttle may skip the others.
            EXPECT_GE(recorded.yields, 2);
            // At most one yield per recorded event.
            EXPECT_LE(recorded.yields, recorded.events.size());
        }
    }
}

TEST(PictureEditor, WithoutAPictureNothingHappens) {
    PictureDocument document;
    PictureEditor editor(document);
    Recorded recorded;
    editor.SetProgress(RecordInto(recorded));
    editor.ApplyFilter(eBlur);
    editor.Grayscale();
    editor.Invert();
    editor.Flip(Horizontal);
    EXPECT_FALSE(editor.Rotate(true));
    editor.Resample(10, 10);
    // Even with both pictures given, combining into an empty document creates no picture.
    editor.CombinePictures(RandomPicture(2, 2), RandomPicture(2, 2));
    EXPECT_FALSE(document.HasPicture());
    EXPECT_TRUE(recorded.events.isEmpty());
}

} // namespace
} // namespace orv
