// The demo's web root: a page at every address the client opens, and the media files.
#include "DemoSite.h"

#include "platform/Failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace demo {

namespace {

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// Creates or replaces one file. Throws site::Failure with the path and Qt's reason when the file
// cannot be opened or takes fewer bytes than it was given.
void writeFile(const QString &path, const QByteArray &bytes)
{
    // A folder that cannot be made shows up as the failed open below.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw site::Failure(QStringLiteral("无法写入 %1：%2").arg(path, f.errorString()));
}

// The title is plain text and is escaped here; the body goes in as it stands, so it must be
// finished HTML.
QString page(const QString &title, const QString &body)
{
    // Both values go in through one arg call, so a %1 or %2 inside the body is left alone; chained
    // calls would replace it. %1 fills both the tab title and the heading.
    return QStringLiteral(
               "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
               "<title>%1</title>\n<style>\n"
               "body { font-family: sans-serif; margin: 2em; background: #f6f7fb; color: #222; }\n"
               "h1 { font-size: 1.5em; color: #2b5797; }\n"
               "table { border-collapse: collapse; background: #fff; }\n"
               "td, th { border: 1px solid #ccd; padding: 4px 10px; text-align: left; }\n"
               ".note { color: #777; font-size: 0.9em; }\n"
               "</style>\n</head>\n<body>\n<h1>%1</h1>\n%2\n"
               "<p class=\"note\">演示站点：只在本机回环地址上运行，不连接其他主机。"
               "<a href=\"/\">返回首页</a></p>\n</body>\n</html>\n")
        .arg(title.toHtmlEscaped(), body);
}

// Shows a value of the address's query, so a page shows what the client passed to it.
QString queryEcho(const QString &name, const QString &label)
{
    // The script sets textContent, so markup in the query is shown as text. With the name id, a
    // query of ?id=42 shows 42; a missing or empty value shows （空）.
    return QStringLiteral("<p>%2：<b id=\"q-%1\"></b></p>\n<script>\n"
                          "document.getElementById('q-%1').textContent = "
                          "new URLSearchParams(location.search).get('%1') || '（空）';\n</script>")
        .arg(name, label);
}

QString uploadForm(const QString &what)
{
    // Returning false from onsubmit stops the browser from submitting the form, so only the text
    // of the done paragraph changes. The query is shown decoded: %20 reads as a blank.
    return QStringLiteral(
               "<p>选择要上传的%1：</p>\n"
               "<form onsubmit=\"document.getElementById('done').textContent = "
               "'演示站点不保存上传的文件。'; return false;\">\n"
               "<input type=\"file\" name=\"file\"> <button type=\"submit\">上传</button>\n"
               "</form>\n<p id=\"done\"></p>\n<p>地址参数：<code id=\"search\"></code></p>\n"
               "<script>document.getElementById('search').textContent = "
               "decodeURIComponent(location.search);</script>")
        .arg(what);
}

QString tvIndex()
{
    QList<Article> articles = demoArticles();
    // Fixed-width times, year first, sort as text in time order, so > puts the newest first: month
    // 10 comes before month 09. Entries with equal times may land in any order.
    std::sort(articles.begin(), articles.end(),
              [](const Article &a, const Article &b) { return a.updateTime > b.updateTime; });
    QString rows;
    for (const Article &a : articles) {
        // Only articles on this TV server get a row. The whole string is compared, so scheme and
        // port have to match too.
        if (a.serverIp != QLatin1String(kBaseUrl)) continue;
        const QString href =
            QStringLiteral("/%1/%2").arg(QLatin1String(kTvMediaFolder), a.defaultPic);
        // The column headed 大小 (size) is filled from authorName; a null one leaves its cell empty.
        rows += QStringLiteral("<tr><td><a href=\"%1\">%2</a></td><td>%3</td><td>%4</td></tr>\n")
                    .arg(href, a.title.toHtmlEscaped(), a.updateTime, a.authorName.toHtmlEscaped());
    }
    return QStringLiteral("<p>电视服务器 %1 上的视频和音乐：</p>\n<table>\n"
                          "<tr><th>名称</th><th>上传时间</th><th>大小</th></tr>\n%2</table>")
        .arg(QLatin1String(kTvIp), rows);
}

struct Page
{
    // Relative to the web root, without a leading slash: writeWebRoot uses it as the file name
    // and, after a slash, as the link. It is read as Latin-1, so keep it ASCII.
    const char *path;
    const char *title;
    // HTML that page() does not escape.
    QString body;
};

// The order here is the order of the links on the root page. Paths must be unique, or a later page
// would overwrite an earlier one.
QList<Page> pages()
{
    const QString tvPlaySources =
        QStringLiteral(
            "<p>当前播放源：<b>%1</b></p>\n<p>可选的播放源：</p>\n<ul>\n"
            "<li>127.0.0.1:6818</li>\n<li>127.0.0.2:6818</li>\n<li>127.0.0.3:6818</li>\n</ul>\n"
            "<p>在客户端的“系统设置”里选择播放源并保存即可恢复。</p>")
            .arg(QLatin1String(kTvIp));
    // Each link leads to a path in the list below, so renaming one there means changing it here.
    // The classid of 69 is what the 下载中心 page then echoes.
    const QString office =
        u("<ul>\n<li><a href=\"/office_oa_work/index.asp\">网上办公系统</a></li>\n"
          "<li><a href=\"/cloud_tessavane_com/article.asp\">发布任务</a></li>\n"
          "<li><a href=\"/rw.asp\">快速记事</a></li>\n"
          "<li><a href=\"/website/article_more.asp?classid=69\">下载</a></li>\n</ul>");
    return {
        {"tv_tessavane_com/index2.asp", "tessavane 云电视", tvIndex()},
        {"tv_tessavane_com/jiaoben4918/index.html", "播放源还原", tvPlaySources},
        {"iis2023.asp", "IIS 服务器状态",
         u("<table>\n<tr><th>项目</th><th>状态</th></tr>\n<tr><td>网站</td><td>运行中</td></tr>\n"
           "<tr><td>数据库</td><td>内置演示数据库</td></tr>\n<tr><td>端口</td><td>6818</td></"
           "tr>\n</table>")},
        {"lm.asp", "栏目", queryEcho(QStringLiteral("id"), u("正在播放的条目编号"))},
        {"av.asp", "视频点播", u("<p>服务器数据库中的视频在客户端的 v318 和 av2 窗口里播放。</p>")},
        {"index.asp", "办公主页", office},
        {"office_oa_work/index.asp", "网上办公系统", u("<p>待办事项：无。</p>")},
        {"www_mirafen_cn/mirafen/index.asp", "mirafen", u("<p>合作站点的演示页。</p>")},
        {"website/article_more.asp", "下载中心",
         queryEcho(QStringLiteral("classid"), u("栏目编号"))},
        {"rw.asp", "快速记事", u("<textarea rows=\"8\" cols=\"60\"></textarea>")},
        {"cloud_tessavane_com/cloud_tessavane_com_more.asp", "我的云主页",
         queryEcho(QStringLiteral("authorname"), u("用户"))},
        {"cloud_tessavane_com/article.asp", "发布任务", u("<p>演示站点不保存任务。</p>")},
        {"cloud_tessavane_com/savepth_ptye_pid_flashptype.asp", "上传MP3",
         uploadForm(u("MP3 文件"))},
        {"tv_iis_tessavane_com/savepth_ptye_pid_flashptype.asp", "视频上传", uploadForm(u("视频"))},
        {"admin/v/2/temppc.asp", "视频上传", uploadForm(u("视频"))},
        {"music_tessavane_com/AsaiUp/temp.html", "mp3上传", uploadForm(u("MP3 文件"))},
    };
}

// The root's links that ask for a new window: the office login window keeps them in its own view.
QString newWindowLinks()
{
    // Asks for a new window in both ways a page can: a link with a _blank target and a script
    // calling window.open.
    return u("<p>在新窗口中打开：<a href=\"/office_oa_work/index.asp\" target=\"_blank\">"
             "网上办公系统</a>，"
             "<button type=\"button\" onclick=\"window.open('/rw.asp')\">快速记事</button></p>");
}

// Every media folder that a window plays from.
const char *const kMediaFolders[] = {"tv_iis_tessavane_com", "av_tessavane_com", "admin/v/2",
                                     "fujianfiles", "music_tessavane_com"};

} // namespace

void writeWebRoot(const QString &www)
{
    QString links;
    for (const Page &p : pages()) {
        writeFile(www + QLatin1Char('/') + QLatin1String(p.path),
                  page(u(p.title), p.body).toUtf8());
        // Escaped here because the links become part of a body; the title handed to page() above
        // is passed raw, or it would be escaped twice.
        links += QStringLiteral("<li><a href=\"/%1\">%2</a> <code>/%1</code></li>\n")
                     .arg(QLatin1String(p.path), u(p.title).toHtmlEscaped());
    }
    // Written after the loop, which gathers the links while it writes the pages.
    writeFile(www + QStringLiteral("/index.html"),
              page(u("tessavane 演示站点"),
                   QStringLiteral("<ul>\n%1</ul>\n%2").arg(links, newWindowLinks()))
                  .toUtf8());

    // The links of tvIndex point into kTvMediaFolder, so that folder has to stay in this list for
    // them to find their files.
    for (const char *folder : kMediaFolders) {
        for (const QString &name : mediaFiles()) {
            // The :/ prefix reads from the Qt resources built into the program, not from the disk.
            QFile media(QStringLiteral(":/demo/media/") + name);
            if (!media.open(QIODevice::ReadOnly))
                throw site::Failure(QStringLiteral("演示媒体文件 %1 不在程序里。").arg(name));
            writeFile(www + QLatin1Char('/') + QLatin1String(folder) + QLatin1Char('/') + name,
                      media.readAll());
        }
    }
}

void writeClientFiles(const QString &out)
{
    // host|media|play source|user|WeChat|QQ|host, one line ended by CR LF.
    const QString line =
        QStringLiteral("%1|%2|%3|demo|%4|%5|%1\r\n")
            .arg(QLatin1String(kHost), QLatin1String(kBaseUrl), QLatin1String(kTvIp),
                 u("\"C:\\Program Files\\Tencent\\WeChat\\WeChat.exe\""),
                 u("\"C:\\Program Files\\Tencent\\QQ\\Bin\\QQScLauncher.exe\""));
    // writeFile opens without the Text flag, so the CR LF goes out unchanged on every platform.
    writeFile(out + QStringLiteral("/drive_c/servertemptv.txt"), line.toUtf8());

    // The host and port are spelled out in this text, so a change of kHost or kPort has to be
    // repeated here. The folder key names the directory that writeSite fills.
    const QString ini =
        u("; The demo client's configuration: the embedded catalogue beside this file and\n"
          "; loopback addresses only.\n"
          "[catalogue]\n"
          "backend=embedded\n"
          "folder=catalogue\n"
          "\n"
          "[texts]\n"
          "ProgramTitle=tessavane 云客户端（演示）\n"
          "SiteName=127.0.0.1:6818\n"
          "SecondSiteName=127.0.0.1:6818\n"
          "OperatorContact=演示站点 QQ: 800000000\n"
          "TvBanner=tessavane 云电视（演示站点）\n"
          "DefaultServerHost=127.0.0.1\n"
          "DefaultTunnelServer=127.0.0.1\n");
    writeFile(out + QStringLiteral("/siteclient.ini"), ini.toUtf8());
}

// A Failure from one step goes on to the caller: the later steps are skipped and files already
// written stay.
void writeSite(const QString &out, int extraArticles)
{
    const QString server = out + QStringLiteral("/catalogue/") + QLatin1String(kHost);
    // The extra articles go to this database alone; the count is not passed to the web root, whose
    // TV page lists demoArticles().
    writeCatalogue(server + QStringLiteral("/cloud_tessavane_com.sqlite"), extraArticles);
    writeServerData(server + QStringLiteral("/kqserver_data.sqlite"));
    writeClientFiles(out);
    writeWebRoot(out + QStringLiteral("/www"));
}

} // namespace demo
