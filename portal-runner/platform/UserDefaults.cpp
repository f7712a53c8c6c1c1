#include "portal-runner/platform/UserDefaults.h"

#include <QSettings>
#include <QStandardPaths>

namespace Kiosk {
namespace {

class SettingsFileDefaults : public UserDefaults {
public:
    std::optional<bool> boolValue(const QString& key) override
    {
        QSettings settings = open();
        const QVariant value = settings.value(key);
        if (!value.isValid())
            return std::nullopt;
        const QString text = value.toString().toLower();
        if (text == QLatin1String("true") || text == QLatin1String("1"))
            return true;
        if (text == QLatin1String("false") || text == QLatin1String("0"))
            return false;
        return std::nullopt;
    }

    void setBool(const QString& key, bool value) override
    {
        QSettings settings = open();
        settings.setValue(key, value);
        settings.sync();
    }

    void remove(const QString& key) override
    {
        QSettings settings = open();
        settings.remove(key);
        settings.sync();
    }

private:
    // QSettings writes through a temporary file that it renames over the old one.
    static QSettings open()
    {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        return QSettings(folder + QStringLiteral("/com.halvex.river2.conf"), QSettings::IniFormat);
    }
};

UserDefaults* s_override = nullptr;

} // namespace

UserDefaults& UserDefaults::standard()
{
    static SettingsFileDefaults defaults;
    return s_override ? *s_override : defaults;
}

void UserDefaults::setStandardForTests(UserDefaults* defaults)
{
    s_override = defaults;
}

} // namespace Kiosk
