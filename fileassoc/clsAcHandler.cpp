/*
 * Keeps the file types in a vector in the order they were added, checking for nulls, duplicate
 * extensions and bad indexes before each change. Registration is passed on to each file type in
 * turn. Extensions are compared lower-cased, so "JPG" and "jpg" count as the same one.
 */
#include "fileassoc/clsAcHandler.h"

#include "common/core/OrvError.h"

namespace orv {

namespace {

constexpr char kSource[] = "OrvFileAcHandler.clsAcHandler";

OrvError OutOfRange() {
    return OrvError(kErrSubscriptOutOfRange, FileAssocErrorText(kErrSubscriptOutOfRange), kSource);
}

} // namespace

bool clsAcHandler::Add(std::shared_ptr<clsFileType> clsType) {
    if (!clsType) {
        throw OrvError(kErrObjectNotSet, FileAssocErrorText(kErrObjectNotSet), kSource);
    }
    for (const std::shared_ptr<clsFileType>& type : m_types) {
        // Both sides are lower-cased, so adding "JPG" when "jpg" is present raises 9000 and leaves
        // the list as it was.
        if (type->Extension().toLower() == clsType->Extension().toLower()) {
            throw OrvError(kErrDuplicateExtension, FileAssocErrorText(kErrDuplicateExtension),
                           kSource);
        }
    }
    m_types.push_back(std::move(clsType));
    return false;
}

std::shared_ptr<clsFileType> clsAcHandler::FileType(int32_t Index) const {
    // Count is the vector's size, so with three types only 0, 1 and 2 pass. A negative Index is
    // rejected here, before the size_t cast below.
    if (Index < 0 || Index >= Count()) {
        throw OutOfRange();
    }
    return m_types[static_cast<size_t>(Index)];
}

std::shared_ptr<clsFileType> clsAcHandler::FileType(const QString& Extension) const {
    for (const std::shared_ptr<clsFileType>& type : m_types) {
        if (type->Extension().toLower() == Extension.toLower()) {
            return type;
        }
    }
    // When nothing matches, including on an empty list, the same subscript error is raised as for
    // a bad index.
    throw OutOfRange();
}

bool clsAcHandler::Remove(int32_t Index) {
    if (Index < 0 || Index >= Count()) {
        throw OutOfRange();
    }
    m_types.erase(m_types.begin() + Index);
    return false;
}

bool clsAcHandler::RegisterAll(const QString& BackupStringName) {
    bool ok = true;
    for (const std::shared_ptr<clsFileType>& type : m_types) {
        // The call comes before "&& ok", so a false result from one type does not short-circuit
        // the calls for the types after it.
        ok = type->Register(BackupStringName) && ok;
    }
    return ok;
}

bool clsAcHandler::UnRegisterAll(const QString& RestoreStringName) {
    bool ok = true;
    for (const std::shared_ptr<clsFileType>& type : m_types) {
        // false keeps the extension key when no owner was saved. Friendship gives the handler this
        // private step.
        ok = type->UnRegisterSteps(RestoreStringName, false) && ok;
    }
    return ok;
}

bool clsAcHandler::Clear() {
    m_types.clear();
    return false;
}

} // namespace orv
