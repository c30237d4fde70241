/*
 * Builds the SQL Server connection strings, takes them apart again and blanks the passwords in
 * them. The three public builders go through build(), which quotes host and password with
 * connectionStringQuoted(). On the way back readPair() is the one parser: connectionStringPairs(),
 * maskPassword() and maskPasswordsInText() each move through their input with the end it reports.
 * A change to the quoting must therefore be matched in readPair(), or values stop surviving the
 * round trip and masking ends at the wrong place.
 */
#include "catalogue/ConnectionString.h"

namespace site {

namespace {

const QString kMask = QStringLiteral("******");

// Trims the key and ignores case, so the "pwd" and "PWD" that build() is given both match, and so
// does " Password ".
bool isPasswordKey(const QString &key)
{
    const QString k = key.trimmed();
    return k.compare(QLatin1String("pwd"), Qt::CaseInsensitive) == 0 ||
           k.compare(QLatin1String("password"), Qt::CaseInsensitive) == 0;
}

// One key=value from position `at`: the key's span, the value read and where the pair ends
// (at its ";" or the end).
struct Pair
{
    QString key;
    QString value;
    // Index just after the "=", before any blanks, so a mask put here covers the blanks too.
    qsizetype valueStart = 0;
    qsizetype end = 0;
};

Pair readPair(const QString &s, qsizetype at)
{
    Pair p;
    const qsizetype eq = s.indexOf(QLatin1Char('='), at);
    const qsizetype semi = s.indexOf(QLatin1Char(';'), at);
    // A stretch with no "=" before its ";" gives an empty key and value, with end still set so
    // that callers can step over it.
    if (eq < 0 || (semi >= 0 && semi < eq)) {
        p.end = semi < 0 ? s.size() : semi;
        p.valueStart = p.end;
        return p;
    }
    p.key = s.mid(at, eq - at);
    qsizetype i = eq + 1;
    while (i < s.size() && s.at(i) == QLatin1Char(' '))
        ++i;
    p.valueStart = eq + 1;
    if (i < s.size() && s.at(i) == QLatin1Char('{')) {
        // Braced: up to the "}" that is not doubled.
        for (++i; i < s.size(); ++i) {
            if (s.at(i) != QLatin1Char('}')) {
                p.value += s.at(i);
            } else if (i + 1 < s.size() && s.at(i + 1) == QLatin1Char('}')) {
                p.value += QLatin1Char('}');
                ++i;
            } else {
                ++i;
                break;
            }
        }
        // The ";" found at the start may lie inside the braces, so the search is repeated after
        // them. In "server={a;b};uid=sa" the first ";" is at 9, but the pair ends at 12 with the
        // value "a;b". An unclosed brace runs to the end of the string.
        const qsizetype next = s.indexOf(QLatin1Char(';'), i);
        p.end = next < 0 ? s.size() : next;
        return p;
    }
    p.end = semi < 0 ? s.size() : semi;
    // An unbraced value keeps its surrounding blanks; only the key is trimmed, and that by the
    // callers.
    p.value = s.mid(eq + 1, p.end - eq - 1);
    return p;
}

QString build(const QString &host, const QString &pwdKey, const QString &password,
              const QString &database)
{
    // The database name goes in unquoted, so it must stay free of ";" and braces, as the fixed
    // names passed below are.
    return QStringLiteral("Driver={sql server};server=") + connectionStringQuoted(host) +
           QStringLiteral(";uid=sa;") + pwdKey + QLatin1Char('=') +
           connectionStringQuoted(password) + QStringLiteral(";database=") + database;
}

} // namespace

QString connectionStringQuoted(const QString &value)
{
    // An empty value counts as plain and stays empty. "a}b" becomes "{a}}b}", which readPair()
    // turns back into "a}b".
    const bool plain = !value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('{')) &&
                       !value.contains(QLatin1Char('}')) && value.trimmed() == value;
    if (plain) return value;
    QString v = value;
    v.replace(QLatin1Char('}'), QLatin1String("}}"));
    return QLatin1Char('{') + v + QLatin1Char('}');
}

QString catalogueConnectionString(const QString &serverHost, const QString &password)
{
    return build(serverHost, QStringLiteral("pwd"), password,
                 QStringLiteral("cloud_tessavane_com"));
}

QString myMusicConnectionString(const QString &serverHost, const QString &password)
{
    return build(serverHost, QStringLiteral("PWD"), password,
                 QStringLiteral("cloud_tessavane_com"));
}

QString serverDataConnectionString(const QString &dataServerHost, const QString &password)
{
    return build(dataServerHost, QStringLiteral("PWD"), password, QStringLiteral("kqserver_data"));
}

QList<QPair<QString, QString>> connectionStringPairs(const QString &connectionString)
{
    QList<QPair<QString, QString>> pairs;
    for (qsizetype at = 0; at < connectionString.size();) {
        const Pair p = readPair(connectionString, at);
        if (!p.key.trimmed().isEmpty()) pairs.append({p.key.trimmed(), p.value});
        // Steps over the ";". Since end is never before at, each round advances, even on an empty
        // stretch such as ";;".
        at = p.end + 1;
    }
    return pairs;
}

QString connectionStringValue(const QString &connectionString, const QString &key)
{
    // The first of several equal keys wins; a key that is absent gives a null string, which
    // isEmpty() does not tell apart from an empty value.
    for (const auto &[k, v] : connectionStringPairs(connectionString)) {
        if (k.compare(key, Qt::CaseInsensitive) == 0) return v;
    }
    return {};
}

QString maskPassword(const QString &connectionString)
{
    QString out;
    for (qsizetype at = 0; at < connectionString.size();) {
        const Pair p = readPair(connectionString, at);
        if (isPasswordKey(p.key))
            out += connectionString.mid(at, p.valueStart - at) + kMask;
        else
            out += connectionString.mid(at, p.end - at);
        // The ";" is put back only where there was one, so "pwd=x;uid=sa" becomes
        // "pwd=******;uid=sa" and a string without a final ";" gains none.
        if (p.end < connectionString.size()) out += QLatin1Char(';');
        at = p.end + 1;
    }
    return out;
}

QString maskPasswordsInText(const QString &text)
{
    // Each "pwd=" (or "password=") in the text starts a value that ends as in a connection
    // string: at its closing brace, or at ";" or the end of the line.
    QString out;
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype found = -1;
        // Both spellings are searched from the same position and the earlier hit is taken, so no
        // password is jumped over when the two are mixed.
        for (const QLatin1String key : {QLatin1String("pwd"), QLatin1String("password")}) {
            qsizetype i = at;
            while ((i = text.indexOf(key, i, Qt::CaseInsensitive)) >= 0) {
                qsizetype j = i + key.size();
                while (j < text.size() && text.at(j) == QLatin1Char(' '))
                    ++j;
                // A letter or digit in front makes it part of a longer word: "mypwd=" is passed
                // over, while "(pwd =" counts.
                const bool wordStart = i == 0 || !text.at(i - 1).isLetterOrNumber();
                if (wordStart && j < text.size() && text.at(j) == QLatin1Char('=')) break;
                i += key.size();
            }
            if (i >= 0 && (found < 0 || i < found)) found = i;
        }
        if (found < 0) {
            out += text.mid(at);
            break;
        }
        const qsizetype lineEnd = [&] {
            const qsizetype n = text.indexOf(QLatin1Char('\n'), found);
            return n < 0 ? text.size() : n;
        }();
        // The line starts at the key and only blanks part it from its "=", so readPair() is sure
        // to find that "=" first. Cutting at the line's end keeps an unclosed brace from
        // swallowing the lines after it.
        const QString line = text.mid(found, lineEnd - found);
        const Pair p = readPair(line, 0);
        out += text.mid(at, found - at) + line.left(p.valueStart) + kMask;
        // Unlike in maskPassword(), the ";" is not skipped here: it is copied with the text that
        // follows.
        at = found + p.end;
    }
    return out;
}

} // namespace site
