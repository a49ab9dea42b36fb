/*
 * Both accessors log the key before doing anything else, so the logs record every call, including
 * misses and removing writes.
 */
#include "common/PropertyBag.h"

namespace orv {

QVariant PropertyBag::ReadProperty(const QString& name, const QVariant& defaultValue) const {
    m_reads << name;
    const auto it = m_values.constFind(name);
    return it != m_values.constEnd() ? *it : defaultValue;
}

void PropertyBag::WriteProperty(const QString& name, const QVariant& value,
                                const QVariant& defaultValue) {
    m_writes << name;
    // Removing the key means a later read with the same default returns that default.
    if (value == defaultValue) {
        m_values.remove(name);
    } else {
        m_values.insert(name, value);
    }
}

} // namespace orv
