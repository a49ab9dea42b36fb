#pragma once
// The scroll bar's late-bound interface: each member with its dispatch identifier (DISPID),
// callable by number or by name (letter case ignored) with QVariant arguments, and the events
// with the identifiers of the event interface. Failures are raised as OrvError: 438 no such
// member, 449 a required argument is missing, 383 a read-only member was assigned; a member's
// own errors (800, 6) pass through unchanged.

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <cstdint>
#include <functional>
#include <vector>

namespace orv {

class ScrollBar;

class ScrollBarDispatch {
public:
    static constexpr int32_t kErrMemberNotFound = 438;
    static constexpr int32_t kErrArgumentNotOptional = 449;
    static constexpr int32_t kErrPropertyReadOnly = 383;

    struct Member {
        QString name;
        int32_t dispid = 0;
        bool isProperty = false;
        // Method call or property read; arguments passed by reference are written back.
        std::function<QVariant(ScrollBar&, QVariantList&)> invoke;
        // Property write; null for methods and functions.
        std::function<void(ScrollBar&, const QVariant&)> put;
    };

    struct Event {
        QString name;
        int32_t dispid = 0;
    };

    static const std::vector<Member>& Members();
    static const std::vector<Event>& Events();

    // The DISPID of a member name (any letter case); -1 when there is none.
    static int32_t GetIDOfName(const QString& name);
    static const Member* Find(int32_t dispid);

    // Calls a method or function, or reads a property.
    static QVariant Invoke(ScrollBar& bar, int32_t dispid, QVariantList& args);
    static QVariant Invoke(ScrollBar& bar, const QString& name, QVariantList& args);
    // Assigns a property.
    static void Put(ScrollBar& bar, int32_t dispid, const QVariant& value);
    static void Put(ScrollBar& bar, const QString& name, const QVariant& value);
};

} // namespace orv
