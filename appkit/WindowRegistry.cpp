#include "shell/nav/WindowRegistry.h"

#include <algorithm>

namespace Nav {

WindowRegistry& WindowRegistry::Instance()
{
    static WindowRegistry* registry = new WindowRegistry; // lives as long as the process
    return *registry;
}

void WindowRegistry::Register(const QString& className, WindowFactory factory, bool docked)
{
    if (className.isEmpty()) return;
    if (!factory) {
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

const RegisteredWindow* WindowRegistry::Find(const QString& className) const
{
    const auto it = m_windows.constFind(className);
    return it == m_windows.constEnd() ? nullptr : &it.value();
}

QStringList WindowRegistry::ClassNames() const
{
    QStringList names = m_windows.keys();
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
