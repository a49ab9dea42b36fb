#pragma once
// The keyed store a host keeps a control's design-time properties in. Each key is read with a
// default and written with a default; a value equal to its default is not stored. The keys
// read and written are logged in order, so that a host (and a test) can see the sequence.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace orv {

class PropertyBag {
public:
    PropertyBag() = default;
    explicit PropertyBag(QVariantMap values) : m_values(std::move(values)) {}

    // The stored value, or defaultValue when the key is not stored (keys compare exactly).
    QVariant ReadProperty(const QString& name, const QVariant& defaultValue) const;
    // Stores value, or removes the key when the value equals defaultValue.
    void WriteProperty(const QString& name, const QVariant& value, const QVariant& defaultValue);

    const QVariantMap& Values() const { return m_values; }
    bool Contains(const QString& name) const { return m_values.contains(name); }
    const QStringList& ReadLog() const { return m_reads; }
    const QStringList& WriteLog() const { return m_writes; }

private:
    QVariantMap m_values;
    mutable QStringList m_reads;
    QStringList m_writes;
};

} // namespace orv
