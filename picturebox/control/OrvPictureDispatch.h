#pragma once
// The control's late-bound interface: every member in the order of its declaration with its
// dispatch identifier (DISPID), callable by number or by name (letter case ignored) with
// QVariant arguments. Optional arguments left out take their defaults; arguments the member
// passes by reference (a path a dialog chose, a filter index) are written back into the list.
// Failures are raised as OrvError: 438 no such member (or one this build does not carry out),
// 449 a required argument is missing, 383 a read-only property was assigned.

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <cstdint>
#include <functional>
#include <vector>

namespace orv {

class OrvPicture;

inline constexpr int32_t kErrMemberNotFound = 438;
inline constexpr int32_t kErrArgumentNotOptional = 449;
inline constexpr int32_t kErrPropertyReadOnly = 383;

struct DispatchMember {
    QString name;
    int32_t dispid = 0;
    bool isProperty = false;
    // Method call or property read; null for a member this build does not carry out.
    std::function<QVariant(OrvPicture&, QVariantList&)> invoke;
    // Property write; null for methods and read-only properties.
    std::function<void(OrvPicture&, const QVariant&)> put;
};

struct DispatchEvent {
    QString name;
    int32_t dispid = 0;
};

class OrvPictureDispatch {
public:
    // The members in declaration order.
    static const std::vector<DispatchMember>& Members();
    // The events with the identifiers of the event interface.
    static const std::vector<DispatchEvent>& Events();

    // The DISPID of a member name (any letter case); -1 when there is none.
    static int32_t GetIDOfName(const QString& name);
    static const DispatchMember* Find(int32_t dispid);

    // Calls a method or reads a property.
    static QVariant Invoke(OrvPicture& control, int32_t dispid, QVariantList& args);
    static QVariant Invoke(OrvPicture& control, const QString& name, QVariantList& args);
    // Assigns a property.
    static void Put(OrvPicture& control, int32_t dispid, const QVariant& value);
    static void Put(OrvPicture& control, const QString& name, const QVariant& value);
};

} // namespace orv
