#pragma once
// One shell verb of a file type: the command it runs and, when DDEApplication is not empty, the
// DDE command the shell sends to a running program instead.

#include <QString>

namespace orv {

class clsAction {
public:
    bool IsDefaultVerb() const { return m_isDefaultVerb; }
    void SetIsDefaultVerb(bool value) { m_isDefaultVerb = value; }
    const QString& Topic() const { return m_topic; }
    void SetTopic(const QString& value) { m_topic = value; }
    const QString& DDEApplication() const { return m_ddeApplication; }
    void SetDDEApplication(const QString& value) { m_ddeApplication = value; }
    const QString& DDEApplicationNotRunning() const { return m_ddeApplicationNotRunning; }
    void SetDDEApplicationNotRunning(const QString& value) { m_ddeApplicationNotRunning = value; }
    const QString& DDEMessage() const { return m_ddeMessage; }
    void SetDDEMessage(const QString& value) { m_ddeMessage = value; }
    const QString& ApplicationPath() const { return m_applicationPath; }
    void SetApplicationPath(const QString& value) { m_applicationPath = value; }
    // The verb's key name, also the text the shell shows for it.
    const QString& ActionName() const { return m_actionName; }
    void SetActionName(const QString& value) { m_actionName = value; }

private:
    bool m_isDefaultVerb = false;
    QString m_topic;
    QString m_ddeApplication;
    QString m_ddeApplicationNotRunning;
    QString m_ddeMessage;
    QString m_applicationPath;
    QString m_actionName;
};

} // namespace orv
