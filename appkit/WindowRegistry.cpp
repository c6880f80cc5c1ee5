/*
 * Keeps a hash from class name to factory and docked flag. Changes to it emit Changed, so that
 * listeners can refresh. Lookups go by class name, or by the form name derived from it.
 */
#include "appkit/WindowRegistry.h"

#include <algorithm>

namespace Nav {

QString DefaultFormName(const QString& windowClass)
{
    if (windowClass.startsWith(QLatin1String("TF_"))) return QStringLiteral("F_") + windowClass.mid(3);
    if (windowClass.startsWith(QLatin1Char('T'))) return windowClass.mid(1);
    return windowClass;
}

WindowRegistry& WindowRegistry::Instance()
{
    static WindowRegistry* registry = new WindowRegistry; // lives as long as the process
    return *registry;
}

void WindowRegistry::Register(const QString& className, WindowFactory factory, bool docked)
{
    if (className.isEmpty()) return;
    if (!factory) {
        // Emits Changed only if the name was registered.
        Unregister(className);
        return;
    }
    m_windows.insert(className, RegisteredWindow{className, std::move(factory), docked});
    Q_EMIT Changed();
}

void WindowRegistry::Unregister(const QString& className)
{
    if (m_windows.remove(className) > 0) Q_EMIT Changed();
}

// The result points into the hash, so do not keep it across a Register, Unregister or Clear.
const RegisteredWindow* WindowRegistry::Find(const QString& className) const
{
    const auto it = m_windows.constFind(className);
    return it == m_windows.constEnd() ? nullptr : &it.value();
}

const RegisteredWindow* WindowRegistry::FindDocked(const QString& formName) const
{
    if (formName.isEmpty()) return nullptr;
    // The form name is not a key, so this scans in hash order; of two docked classes with one form
    // name, either may be found.
    for (const RegisteredWindow& w : m_windows)
        if (w.docked && DefaultFormName(w.className) == formName) return &w;
    return nullptr;
}

QStringList WindowRegistry::ClassNames() const
{
    QStringList names = m_windows.keys();
    // QHash gives its keys in no fixed order.
    std::sort(names.begin(), names.end());
    return names;
}

void WindowRegistry::Clear()
{
    if (m_windows.isEmpty()) return;
    m_windows.clear();
    Q_EMIT Changed();
}

} // namespace Nav
