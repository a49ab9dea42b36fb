#pragma once
// What the File menu's commands decide before the window asks or acts: whether a save writes,
// goes through Save As or has nothing to do, when the quality is asked, when the user is asked
// before edits are dropped, what Repeat Copy To copies where, and whether the wallpaper program
// may be started. It also keeps the state the commands share: the quality of the save under
// way and the last copy. The path rules themselves are in FileCommandRules.

#include <QString>
#include <cstdint>

namespace orv::viewer {

class FileCommands {
public:
    // Where the window stands: started with /readonly, and whether the picture shown stands for
    // a file whose load failed.
    struct Situation {
        bool readOnly = false;
        bool loadFailed = false;
    };

    // What Save comes to before anyone is asked.
    enum class SavePlan {
        Refuse,    // nothing is written: read-only mode, or a stand-in for a failed load
        SaveAs,    // the file's own format cannot be written: Save As asks for another
        NotNeeded, // the file already holds what is shown and stays byte for byte as it is
        Save,
    };
    static SavePlan PlanSave(Situation situation, bool ownFormatWritable, bool edited);
    // Save As, too, writes nothing in read-only mode or over a failed load.
    static bool MaySaveAs(Situation situation);
    // The quality is asked where the format takes one and the save is no copy of the file.
    static bool AsksQuality(bool formatTakesQuality, bool savesAsCopy);
    // Whether "Save changes to NAME?" comes before the picture is replaced: only for a picture
    // with edits of a file that can be written, and while the option is on.
    static bool AsksBeforeDiscard(Situation situation, bool edited, bool hasFile, bool optionOn);

    // The quality of the save under way: each save starts from the default; an answer below
    // 1 from the quality dialog means it was cancelled.
    static constexpr int32_t kDefaultSaveQuality = 85;
    int32_t SaveQuality() const { return m_saveQuality; }
    void StartSave() { m_saveQuality = kDefaultSaveQuality; }
    // Takes the quality dialog's answer; false when it was cancelled.
    bool TakeQuality(int32_t answer);

    // The last copy: the file copied and its full target.
    const QString& CopySource() const { return m_copySource; }
    const QString& CopyTarget() const { return m_copyTarget; }
    void RememberCopy(const QString& source, const QString& target);
    // Repeat Copy To: file goes to the folder of the last target, under its own name. That
    // becomes the target the copy is checked against.
    QString RetargetRepeat(const QString& file);
    // Whether Repeat Copy To is usable when the File menu opens.
    enum class Repeat { NoCopyYet, Usable, TargetGone };
    Repeat RepeatState() const;

    // Whether the wallpaper program may be given the picture.
    enum class Wallpaper { NotAPicture, UnsafeName, Run };
    static Wallpaper PlanWallpaper(Situation situation, const QString& picturePath);

private:
    int32_t m_saveQuality = kDefaultSaveQuality;
    QString m_copySource;
    QString m_copyTarget;
};

} // namespace orv::viewer
