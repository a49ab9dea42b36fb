#include "viewer/FileCommands.h"

#include "common/Files.h"
#include "common/Paths.h"
#include "viewer/FileCommandRules.h"

namespace orv::viewer {

FileCommands::SavePlan FileCommands::PlanSave(Situation situation, bool ownFormatWritable,
                                              bool edited) {
    if (!MaySaveAs(situation)) {
        return SavePlan::Refuse;
    }
    if (!ownFormatWritable) {
        return SavePlan::SaveAs;
    }
    return edited ? SavePlan::Save : SavePlan::NotNeeded;
}

bool FileCommands::MaySaveAs(Situation situation) {
    return !situation.readOnly && !situation.loadFailed;
}

bool FileCommands::AsksQuality(bool formatTakesQuality, bool savesAsCopy) {
    return formatTakesQuality && !savesAsCopy;
}

bool FileCommands::AsksBeforeDiscard(Situation situation, bool edited, bool hasFile,
                                     bool optionOn) {
    return edited && MaySaveAs(situation) && hasFile && optionOn;
}

bool FileCommands::TakeQuality(int32_t answer) {
    m_saveQuality = answer;
    return answer >= 1;
}

void FileCommands::RememberCopy(const QString& source, const QString& target) {
    m_copySource = source;
    m_copyTarget = target;
}

QString FileCommands::RetargetRepeat(const QString& file) {
    m_copyTarget = CopyTargetIn(FolderOfPath(m_copyTarget), file);
    return m_copyTarget;
}

FileCommands::Repeat FileCommands::RepeatState() const {
    if (m_copyTarget.isEmpty()) {
        return Repeat::NoCopyYet;
    }
    return FolderExistsCheck(FolderOfPath(m_copyTarget)) ? Repeat::Usable : Repeat::TargetGone;
}

FileCommands::Wallpaper FileCommands::PlanWallpaper(Situation situation,
                                                    const QString& picturePath) {
    // The error picture of a failed load is no wallpaper.
    if (situation.loadFailed) {
        return Wallpaper::NotAPicture;
    }
    return IsWallpaperSafeName(picturePath) ? Wallpaper::Run : Wallpaper::UnsafeName;
}

} // namespace orv::viewer
