#pragma once
// The File menu's commands on the current picture file: Save and Save As, the question before
// edits are dropped, Copy To and Repeat Copy To, Delete, Find target and Set As Wallpaper. Each
// decides (whether a save writes, goes through Save As or has nothing to do, when the quality is
// asked, what Repeat Copy To copies where, whether the wallpaper program may be started), asks
// through the dialog service and acts on the picture control; what belongs to the window (its
// list, its captions, its state) it asks of its host. It keeps the state the commands share:
// the quality of the save under way and the last copy. The path rules are in FileCommandRules.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class QWidget;

namespace orv {
class OrvPicture;
}

namespace orv::viewer {

class FileCommands {
public:
    // Where the window stands: started with /readonly, and whether the picture shown stands for
    // a file whose load failed.
    struct Situation {
        bool readOnly = false;
        bool loadFailed = false;
    };

    // What the commands need of the window they serve.
    class Host {
    public:
        // The owner of the dialogs; it takes no input while the wallpaper program runs.
        virtual QWidget* DialogOwner() = 0;
        virtual OrvPicture& PictureControl() = 0;
        virtual Situation FileSituation() const = 0;
        // The file the commands act on: the picture's file, or the file whose load failed
        // while its error is shown.
        virtual QString CommandFile() const = 0;
        // Whether an option of the menus (a confirmation) is checked.
        virtual bool OptionChecked(const QString& menuName) const = 0;
        // The folder of the programs that come with the viewer, ending with "/".
        virtual QString ProgramFolder() const = 0;
        // A save wrote the picture's file (or tried to): the file list follows it.
        virtual void PictureFileWritten() = 0;
        // Save As made another file the picture's file.
        virtual void PictureFileRenamed() = 0;
        // The file the commands act on is gone: what stood for it is dropped.
        virtual void CommandFileRemoved() = 0;
        // After a delete was carried out or refused by the trash: the list is read again and
        // the picture that follows is shown.
        virtual void ShowAfterDelete() = 0;

    protected:
        ~Host() = default;
    };

    explicit FileCommands(Host& host);

    // What a save came to; the menu commands move the file list afterwards, the question
    // before discarding edits does not.
    enum class SaveOutcome { NotNeeded, Cancelled, Failed, Saved };
    SaveOutcome SaveCurrent();
    SaveOutcome SaveAsCurrent();
    // The menu commands Save and Save As.
    void Save();
    void SaveAs();
    // Asks "Save changes to NAME?" when the picture has unsaved edits (and the option is on);
    // false when the user cancelled or the save did not happen, so the edits must stay.
    bool MayDiscardEdits();
    // Copies the command file: an empty target asks for a folder, else CopyTarget() is used.
    void CopyTo(const QString& target);
    // Repeat Copy To: the command file to the folder of the last copy.
    void RepeatCopy();
    // The File menu's opening check: whether Repeat Copy To is usable; says so when the last
    // target's folder is gone.
    bool CheckRepeatCopy();
    // Moves the command file to the trash (Recycle) or deletes it for good after asking.
    void Delete(bool recycle);
    void FindTarget();
    void SetAsWallpaper();

    // Outside steps that tests replace: the quality dialog (the chosen quality, or -1), and
    // starting a program and waiting until it ends.
    using AskQualityStep = std::function<int32_t(QWidget* owner, int32_t quality)>;
    using RunProgramStep =
        std::function<void(const QString& program, const QStringList& arguments)>;
    void SetAskSaveQuality(AskQualityStep step) { m_askSaveQuality = std::move(step); }
    void SetRunProgramAndWait(RunProgramStep step) { m_runProgramAndWait = std::move(step); }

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
    // Writes the picture to path in format; says why when the save failed.
    SaveOutcome Write(QString path, int32_t format, int32_t formatIndex);
    // Asks before a save that loses the loaded file's transparency; true to go on.
    bool ConfirmTransparencyLoss(const QString& path, int32_t format);
    void ShowSaveError();

    Host& m_host;
    AskQualityStep m_askSaveQuality;
    RunProgramStep m_runProgramAndWait;
    int32_t m_saveQuality = kDefaultSaveQuality;
    QString m_copySource;
    QString m_copyTarget;
};

} // namespace orv::viewer
