#pragma once
// The late-bound interface of a control: a table of members, each with its dispatch identifier
// (DISPID) and kind, callable by number or by name (letter case ignored) with QVariant
// arguments, and the events with the identifiers of the event interface. A control's
// dispatch class derives from DispatchInterface and supplies only its tables; lookup, calls,
// assignments and the errors they raise live here once.
//
// Failures are raised as OrvError: 438 no such member (or one this build does not carry out, or
// a method assigned), 449 a required argument is missing, 383 a property or function without a
// setter assigned. An error raised without a source is reported with the control's name.

#include "common/core/OrvError.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <vector>

namespace orv {

// A method runs and may return a value; a function only computes one; a property is read and,
// when it has a setter, assigned.
enum class MemberKind { Method, Function, Property };

template <typename Control>
struct LateBoundMember {
    QString name;
    int32_t dispid = 0;
    MemberKind kind = MemberKind::Method;
    // Call or property read; null for a member this build does not carry out. Arguments the
    // member takes by reference are written back into the list.
    std::function<QVariant(Control&, QVariantList&)> invoke;
    // Property write; null for methods, functions and read-only properties.
    std::function<void(Control&, const QVariant&)> put;
};

struct DispatchEvent {
    QString name;
    int32_t dispid = 0;
};

namespace dispatch {

[[noreturn]] void Raise(int32_t number, const char* source);
// Gives an error raised without a source the control's name, and raises it again.
[[noreturn]] void RaiseFrom(const OrvError& error, const char* source);

// Whether argument i was passed (an invalid QVariant stands for an omitted argument).
bool Given(const QVariantList& args, int i);
// Argument i; raises 449 when it was not passed.
QVariant Required(const QVariantList& args, int i);
QVariant Optional(const QVariantList& args, int i, const QVariant& fallback);
// Writes a by-reference argument back when the caller passed it.
void WriteBack(QVariantList& args, int i, const QVariant& value);

} // namespace dispatch

// Table supplies `static std::vector<Member> BuildMembers()`, `static std::vector<DispatchEvent>
// BuildEvents()` and `static constexpr const char* kSource`.
template <typename Control, typename Table>
class DispatchInterface {
public:
    using Member = LateBoundMember<Control>;
    using Event = DispatchEvent;

    // The members in declaration order.
    static const std::vector<Member>& Members() {
        static const std::vector<Member> members = Table::BuildMembers();
        return members;
    }
    static const std::vector<Event>& Events() {
        static const std::vector<Event> events = Table::BuildEvents();
        return events;
    }

    // The DISPID of a member name (any letter case); -1 when there is none.
    static int32_t GetIDOfName(const QString& name) {
        for (const Member& member : Members()) {
            if (member.name.compare(name, Qt::CaseInsensitive) == 0) {
                return member.dispid;
            }
        }
        return -1;
    }

    static const Member* Find(int32_t dispid) {
        for (const Member& member : Members()) {
            if (member.dispid == dispid) {
                return &member;
            }
        }
        return nullptr;
    }

    // Calls a method or function, or reads a property.
    static QVariant Invoke(Control& control, int32_t dispid, QVariantList& args) {
        const Member* member = Find(dispid);
        if (member == nullptr || !member->invoke) {
            dispatch::Raise(kErrMemberNotFound, Table::kSource);
        }
        try {
            return member->invoke(control, args);
        } catch (const OrvError& error) {
            dispatch::RaiseFrom(error, Table::kSource);
        }
    }
    static QVariant Invoke(Control& control, const QString& name, QVariantList& args) {
        return Invoke(control, GetIDOfName(name), args);
    }

    // Assigns a property.
    static void Put(Control& control, int32_t dispid, const QVariant& value) {
        const Member* member = Find(dispid);
        if (member == nullptr || member->kind == MemberKind::Method) {
            dispatch::Raise(kErrMemberNotFound, Table::kSource);
        }
        if (!member->put) {
            dispatch::Raise(kErrPropertyReadOnly, Table::kSource);
        }
        try {
            member->put(control, value);
        } catch (const OrvError& error) {
            dispatch::RaiseFrom(error, Table::kSource);
        }
    }
    static void Put(Control& control, const QString& name, const QVariant& value) {
        Put(control, GetIDOfName(name), value);
    }

protected:
    using Invoker = std::function<QVariant(Control&, QVariantList&)>;
    using Putter = std::function<void(Control&, const QVariant&)>;

    static Member Method(const char* name, int32_t dispid, Invoker invoke) {
        return {QString::fromLatin1(name), dispid, MemberKind::Method, std::move(invoke), nullptr};
    }
    static Member Function(const char* name, int32_t dispid, Invoker invoke) {
        return {QString::fromLatin1(name), dispid, MemberKind::Function, std::move(invoke),
                nullptr};
    }
    static Member Property(const char* name, int32_t dispid, Invoker get, Putter put) {
        return {QString::fromLatin1(name), dispid, MemberKind::Property, std::move(get),
                std::move(put)};
    }
    static Member ReadOnly(const char* name, int32_t dispid, Invoker get) {
        return Property(name, dispid, std::move(get), nullptr);
    }

    // A property with a plain getter and setter whose value travels as Wire (a Boolean, an int
    // for 16-bit values and enumerations, a colour as the control's callers expect it).
    template <typename Wire, typename Value, typename Arg>
    static Member PropertyOf(const char* name, int32_t dispid, Value (Control::*get)() const,
                             void (Control::*set)(Arg)) {
        using Stored = std::decay_t<Arg>;
        return Property(
            name, dispid,
            [get](Control& c, QVariantList&) {
                return QVariant::fromValue(static_cast<Wire>((c.*get)()));
            },
            [set](Control& c, const QVariant& v) {
                (c.*set)(static_cast<Stored>(v.value<Wire>()));
            });
    }
};

} // namespace orv
