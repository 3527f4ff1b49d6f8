#pragma once
// The language in which the libraries of this process that take their texts from gettext (GTK,
// GLib) speak, for a while.

#include <optional>
#include <QByteArray>
#include <QObject>

// gettext reads $LANGUAGE at each lookup, before the locale's own language (except in the C
// locale, whose texts are always the untranslated ones). It is set for as long as the object
// lives and then given back as it was, so that no program started afterwards inherits it.
class GettextLanguage final : public QObject {
public:
    explicit GettextLanguage(const QByteArray& language);
    ~GettextLanguage() override;

private:
    std::optional<QByteArray> m_previous;
};
