/*
 * Translates each line of an English message into the window's language by matching it against a
 * table of shapes. Each shape is an English pattern with %1..%9 placeholders, paired with a
 * translatable pattern and with the kinds of its placeholders. Compile splits each English pattern
 * into literal and placeholder pieces once. For each line, TTranslation::Of first tries the
 * specific shapes, then a file name before a message, then a list, and last the two wrapper
 * shapes. Each placeholder's text is translated in turn, and numbers are kept as they are. Results
 * are cached per line, and a shared step budget stops pathological lines, which are then shown
 * untranslated.
 */
#include "app/Messages.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>

#include "sessions/SessionReaders.h"

namespace {

// The translation context must equal the "TMessages" written in every QT_TRANSLATE_NOOP, or the
// lookups would not find the extracted strings.
constexpr const char* Context = "TMessages";

// Specific shapes first: a shape that only wraps another message ("%1 (%2)") comes last.
const std::vector<TMessageShape> Shapes{
    // The system's error texts (strerror in the C locale) and FFmpeg's (av_strerror).
    {"No such file or directory",
     QT_TRANSLATE_NOOP("TMessages", "ファイルまたはフォルダがありません"), ""},
    {"Permission denied", QT_TRANSLATE_NOOP("TMessages", "アクセスが拒否されました"), ""},
    {"No space left on device", QT_TRANSLATE_NOOP("TMessages", "ディスクの空き容量がありません"),
     ""},
    {"Read-only file system", QT_TRANSLATE_NOOP("TMessages", "読み取り専用のファイルシステムです"),
     ""},
    {"Is a directory", QT_TRANSLATE_NOOP("TMessages", "フォルダです"), ""},
    {"Not a directory", QT_TRANSLATE_NOOP("TMessages", "フォルダではありません"), ""},
    {"File too large", QT_TRANSLATE_NOOP("TMessages", "ファイルが大きすぎます"), ""},
    {"Input/output error", QT_TRANSLATE_NOOP("TMessages", "入出力エラーです"), ""},
    {"Cannot allocate memory", QT_TRANSLATE_NOOP("TMessages", "メモリを確保できません"), ""},
    {"Operation not permitted", QT_TRANSLATE_NOOP("TMessages", "操作が許可されていません"), ""},
    {"File exists", QT_TRANSLATE_NOOP("TMessages", "ファイルが既にあります"), ""},
    {"Too many open files", QT_TRANSLATE_NOOP("TMessages", "開いているファイルが多すぎます"), ""},
    {"File name too long", QT_TRANSLATE_NOOP("TMessages", "ファイル名が長すぎます"), ""},
    {"Invalid argument", QT_TRANSLATE_NOOP("TMessages", "引数が正しくありません"), ""},
    {"Disk quota exceeded", QT_TRANSLATE_NOOP("TMessages", "ディスクの使用量が上限を超えました"),
     ""},
    {"Device or resource busy",
     QT_TRANSLATE_NOOP("TMessages", "デバイスまたはリソースが使用中です"), ""},
    {"Text file busy", QT_TRANSLATE_NOOP("TMessages", "ファイルが使用中です"), ""},
    {"Too many levels of symbolic links",
     QT_TRANSLATE_NOOP("TMessages", "シンボリックリンクの階層が多すぎます"), ""},
    {"No such device or address",
     QT_TRANSLATE_NOOP("TMessages", "デバイスまたはアドレスがありません"), ""},
    {"Resource temporarily unavailable",
     QT_TRANSLATE_NOOP("TMessages", "リソースが一時的に使えません"), ""},
    {"error %1", QT_TRANSLATE_NOOP("TMessages", "エラー %1"), "n"},
    {"Invalid data found when processing input",
     QT_TRANSLATE_NOOP("TMessages", "入力に不正なデータがあります"), ""},
    {"End of file", QT_TRANSLATE_NOOP("TMessages", "ファイルの終わりです"), ""},
    {"Encoder not found", QT_TRANSLATE_NOOP("TMessages", "エンコーダが見つかりません"), ""},
    {"Decoder not found", QT_TRANSLATE_NOOP("TMessages", "デコーダが見つかりません"), ""},
    {"Protocol not found", QT_TRANSLATE_NOOP("TMessages", "プロトコルが見つかりません"), ""},
    {"Stream not found", QT_TRANSLATE_NOOP("TMessages", "ストリームが見つかりません"), ""},
    {"Option not found", QT_TRANSLATE_NOOP("TMessages", "オプションが見つかりません"), ""},
    {"Unknown error occurred", QT_TRANSLATE_NOOP("TMessages", "不明なエラーが起きました"), ""},
    {"Unknown error %1", QT_TRANSLATE_NOOP("TMessages", "不明なエラー %1"), "n"},

    // Run files (.dtb) and course maps (.pth).
    {"too many samples for one run (%1, at most %2)",
     QT_TRANSLATE_NOOP("TMessages", "1 つの走行としてはサンプルが多すぎます（%1、上限 %2）"), "nn"},
    {"the file ended early (it was shortened while being read)",
     QT_TRANSLATE_NOOP("TMessages", "ファイルが途中で終わっています（読み込み中に短くなりました）"),
     ""},
    {"not enough memory for %1 samples",
     QT_TRANSLATE_NOOP("TMessages", "%1 サンプル分のメモリが足りません"), "n"},
    {"not enough memory", QT_TRANSLATE_NOOP("TMessages", "メモリが足りません"), ""},
    {"Cannot open file \"%1\": %2",
     QT_TRANSLATE_NOOP("TMessages", "ファイル \"%1\" を開けません: %2"), ""},
    {"Cannot read file \"%1\": %2",
     QT_TRANSLATE_NOOP("TMessages", "ファイル \"%1\" を読み込めません: %2"), ""},
    {"not a regular file", QT_TRANSLATE_NOOP("TMessages", "通常のファイルではありません"), ""},

    // Session files of other loggers.
    {NotReadMessage,
     QT_TRANSLATE_NOOP(
         "TMessages",
         "GPX、NMEA、RaceChrono CSV、VBOX、FIT、TrackAddict CSV、RaceRender CSV、GoPro "
         "の動画、.dtb のどのファイルでもありません（このプログラムが読み込める種類）"),
     ""},
    {"%1; it looks like %2", QT_TRANSLATE_NOOP("TMessages", "%1。%2のようです"), "mt"},
    {"a FIT activity file", QT_TRANSLATE_NOOP("TMessages", "FIT のアクティビティファイル"), ""},
    {"an Excel workbook", QT_TRANSLATE_NOOP("TMessages", "Excel のブック"), ""},
    {"a KMZ map", QT_TRANSLATE_NOOP("TMessages", "KMZ の地図"), ""},
    {"a ZIP archive", QT_TRANSLATE_NOOP("TMessages", "ZIP 圧縮ファイル"), ""},
    {"an Excel workbook (or another Office document)",
     QT_TRANSLATE_NOOP("TMessages", "Excel のブック（または他の Office 文書）"), ""},
    {"a video", QT_TRANSLATE_NOOP("TMessages", "動画"), ""},
    {"a picture", QT_TRANSLATE_NOOP("TMessages", "画像"), ""},
    {"KML (a map, without times)", QT_TRANSLATE_NOOP("TMessages", "KML（時刻のない地図）"), ""},
    {"a TCX activity file", QT_TRANSLATE_NOOP("TMessages", "TCX のアクティビティファイル"), ""},
    {EmptyFileMessage, QT_TRANSLATE_NOOP("TMessages", "ファイルが空です"), ""},
    {"%1; the file is empty", QT_TRANSLATE_NOOP("TMessages", "%1。ファイルが空です"), "m"},
    {"not a file", QT_TRANSLATE_NOOP("TMessages", "ファイルではありません"), ""},
    {"too large for a session file (%1 MB, at most %2 MB)",
     QT_TRANSLATE_NOOP("TMessages", "記録ファイルとしては大きすぎます（%1 MB、上限 %2 MB）"), "nn"},
    {NoMemoryMessage, QT_TRANSLATE_NOOP("TMessages", "読み込むためのメモリが足りません"), ""},
    {"only one point with a usable time and position: no run can be timed",
     QT_TRANSLATE_NOOP("TMessages",
                       "時刻と位置の使える点が 1 つしかないため、走行の時間を計れません"),
     ""},
    {"all %1 points carry one time: no run can be timed from them",
     QT_TRANSLATE_NOOP("TMessages", "%1 点すべてが同じ時刻のため、走行の時間を計れません"), "n"},
    {"the %1 points with a usable time and position (of %2 in the file) carry one time: no run "
     "can be timed from them",
     QT_TRANSLATE_NOOP("TMessages",
                       "時刻と位置の使える %1 点（ファイルには %2 点）がすべて同じ時刻のため、"
                       "走行の時間を計れません"),
     "nn"},
    {"%1 of %2 points repeat the time before them: the file's times cannot time a run",
     QT_TRANSLATE_NOOP(
         "TMessages",
         "%2 点のうち %1 点が直前と同じ時刻のため、このファイルの時刻では走行の時間を計れません"),
     "nn"},
    {"no readable data row (%1 dropped, the first at line %2)",
     QT_TRANSLATE_NOOP("TMessages", "読めるデータ行がありません（%1 行を除外、最初は %2 行目）"),
     "nn"},
    {"no data rows", QT_TRANSLATE_NOOP("TMessages", "データ行がありません"), ""},
    {"no sample with a usable time and position",
     QT_TRANSLATE_NOOP("TMessages", "時刻と位置の使えるサンプルがありません"), ""},
    {"line %1: %2", QT_TRANSLATE_NOOP("TMessages", "%1 行目: %2"), "nt"},
    {"the columns lack position or time (Time, Latitude, Longitude)",
     QT_TRANSLATE_NOOP("TMessages", "列に位置または時刻がありません（Time、Latitude、Longitude）"),
     ""},
    {"no header row with Time, Latitude and Longitude",
     QT_TRANSLATE_NOOP("TMessages", "Time、Latitude、Longitude の見出し行がありません"), ""},
    {"no header row beginning with timestamp",
     QT_TRANSLATE_NOOP("TMessages", "timestamp で始まる見出し行がありません"), ""},
    {"the columns lack position or time (timestamp, latitude, longitude)",
     QT_TRANSLATE_NOOP("TMessages",
                       "列に位置または時刻がありません（timestamp、latitude、longitude）"),
     ""},
    {"the column names lack time, lat or long",
     QT_TRANSLATE_NOOP("TMessages", "列名に time、lat、long のどれかがありません"), ""},
    {"data before the column names", QT_TRANSLATE_NOOP("TMessages", "列名より前にデータがあります"),
     ""},
    {"no [column names] section", QT_TRANSLATE_NOOP("TMessages", "[column names] の節がありません"),
     ""},
    {"sentence ends in unexpected characters (%1 sentences dropped)",
     QT_TRANSLATE_NOOP("TMessages", "文が予期しない文字で終わっています（%1 文を除外）"), "n"},
    {"no sentence with a valid checksum (%1 dropped, the first at line %2)",
     QT_TRANSLATE_NOOP("TMessages",
                       "チェックサムの正しい文がありません（%1 文を除外、最初は %2 行目）"),
     "nn"},
    {"no valid fix (%1 void fixes)",
     QT_TRANSLATE_NOOP("TMessages", "有効な測位がありません（無効な測位 %1 個）"), "n"},
    {"no RMC or GGA sentence", QT_TRANSLATE_NOOP("TMessages", "RMC または GGA の文がありません"),
     ""},
    {"the file declares entities, which are not read",
     QT_TRANSLATE_NOOP("TMessages",
                       "ファイルがエンティティを宣言しています（エンティティは読み込みません）"),
     ""},
    {"no track points", QT_TRANSLATE_NOOP("TMessages", "トラックポイントがありません"), ""},
    {"no track point with a time (%1 points without a time)",
     QT_TRANSLATE_NOOP("TMessages", "時刻のあるトラックポイントがありません（時刻のない点 %1 個）"),
     "n"},
    {"no track point with a position and a time (%1 points, the first bad one ends at line %2)",
     QT_TRANSLATE_NOOP("TMessages",
                       "位置と時刻のあるトラックポイントがありません（%1 点、最初の不正な点は %2 "
                       "行目で終わります）"),
     "nn"},
    // The XML parser's own texts, as a damaged GPX file raises them.
    {"syntax error", QT_TRANSLATE_NOOP("TMessages", "構文エラー"), ""},
    {"no element found", QT_TRANSLATE_NOOP("TMessages", "要素がありません"), ""},
    {"not well-formed (invalid token)",
     QT_TRANSLATE_NOOP("TMessages", "整形式ではありません（不正なトークン）"), ""},
    {"unclosed token", QT_TRANSLATE_NOOP("TMessages", "閉じていないトークンがあります"), ""},
    {"partial character", QT_TRANSLATE_NOOP("TMessages", "文字が途中で切れています"), ""},
    {"mismatched tag", QT_TRANSLATE_NOOP("TMessages", "タグが対応していません"), ""},
    {"duplicate attribute", QT_TRANSLATE_NOOP("TMessages", "属性が重複しています"), ""},
    {"junk after document element",
     QT_TRANSLATE_NOOP("TMessages", "文書要素の後に余分なデータがあります"), ""},
    {"undefined entity", QT_TRANSLATE_NOOP("TMessages", "定義されていないエンティティです"), ""},
    {"unknown encoding", QT_TRANSLATE_NOOP("TMessages", "不明な文字コードです"), ""},
    {"encoding specified in XML declaration is incorrect",
     QT_TRANSLATE_NOOP("TMessages", "XML 宣言で指定された文字コードが正しくありません"), ""},
    {"unclosed CDATA section",
     QT_TRANSLATE_NOOP("TMessages", "閉じていない CDATA セクションがあります"), ""},
    {"reference to invalid character number",
     QT_TRANSLATE_NOOP("TMessages", "不正な文字番号を参照しています"), ""},
    {"XML or text declaration not at start of entity",
     QT_TRANSLATE_NOOP("TMessages", "XML 宣言またはテキスト宣言がエンティティの先頭にありません"),
     ""},
    {"XML declaration not well-formed",
     QT_TRANSLATE_NOOP("TMessages", "XML 宣言が整形式ではありません"), ""},
    {"unbound prefix", QT_TRANSLATE_NOOP("TMessages", "宣言されていない接頭辞です"), ""},
    {"illegal character(s) in public id",
     QT_TRANSLATE_NOOP("TMessages", "公開識別子に不正な文字があります"), ""},
    {"not a FIT file (no FIT header)",
     QT_TRANSLATE_NOOP("TMessages", "FIT ファイルではありません（FIT のヘッダがありません）"), ""},
    {"it looks like a broken FIT file (its header is damaged)",
     QT_TRANSLATE_NOOP("TMessages", "壊れた FIT ファイルのようです（ヘッダが壊れています）"), ""},
    {"cut short in its header", QT_TRANSLATE_NOOP("TMessages", "ヘッダの途中で切れています"), ""},
    {"cut short at byte %1 of the %2 its header gives",
     QT_TRANSLATE_NOOP("TMessages", "ヘッダが示す %2 バイトのうち %1 バイト目で切れています"),
     "nn"},
    {"%1 at byte %2", QT_TRANSLATE_NOOP("TMessages", "%2 バイト目: %1"), "mn"},
    {"a definition cut short", QT_TRANSLATE_NOOP("TMessages", "定義が途中で切れています"), ""},
    {"an unknown byte order", QT_TRANSLATE_NOOP("TMessages", "不明なバイト順です"), ""},
    {"a message without a definition",
     QT_TRANSLATE_NOOP("TMessages", "定義のないメッセージがあります"), ""},
    {"a message cut short", QT_TRANSLATE_NOOP("TMessages", "メッセージが途中で切れています"), ""},
    {"no record with a time and a position",
     QT_TRANSLATE_NOOP("TMessages", "時刻と位置のあるレコードがありません"), ""},
    {"no lap %1 (laps %2 to %3)",
     QT_TRANSLATE_NOOP("TMessages", "周回 %1 はありません（周回は %2 から %3）"), "nnn"},
    {"%1 laps chosen, %2 fitted: at most %3 runs can be shown at once",
     QT_TRANSLATE_NOOP("TMessages",
                       "%1 周を選び、%2 周を読み込みました: 同時に表示できる走行は %3 つまでです"),
     "nnn"},
    {"the lap could not be made a run",
     QT_TRANSLATE_NOOP("TMessages", "周回を走行にできませんでした"), ""},

    // The summary of a session: what was read, the laps, the repairs.
    {"%1: %2, %3 points at %4 Hz%5; repaired: %6",
     QT_TRANSLATE_NOOP("TMessages", "%1: %2、%3 点（%4 Hz）%5。修正: %6"), "ttnntt"},
    {", no start/finish line: loaded whole",
     QT_TRANSLATE_NOOP("TMessages", "、スタート/フィニッシュラインがないため全体を読み込みました"),
     ""},
    {", no lap at %1: loaded whole",
     QT_TRANSLATE_NOOP("TMessages", "、%1では周回がないため全体を読み込みました"), "t"},
    {", %1 lap by %2, best L%3 %4",
     QT_TRANSLATE_NOOP("TMessages", "、%2で %1 周だけ、ベスト L%3 %4"), "ntnt"},
    {", %1 laps by %2, best L%3 %4", QT_TRANSLATE_NOOP("TMessages", "、%2で %1 周、ベスト L%3 %4"),
     "ntnt"},
    {"the file's lap numbers", QT_TRANSLATE_NOOP("TMessages", "ファイルの周回番号"), ""},
    {"the file's start line", QT_TRANSLATE_NOOP("TMessages", "ファイルのスタートライン"), ""},
    {"the given gate", QT_TRANSLATE_NOOP("TMessages", "指定のライン"), ""},
    {"the start line of the first run", QT_TRANSLATE_NOOP("TMessages", "走行1のスタートライン"),
     ""},
    {"no gate", QT_TRANSLATE_NOOP("TMessages", "ラインなし"), ""},
    {"%1 (the track crosses the gate only once)",
     QT_TRANSLATE_NOOP("TMessages", "%1（軌跡がラインを 1 回しか通りません）"), "t"},
    {"%1 (the track passes %2 m from the gate)",
     QT_TRANSLATE_NOOP("TMessages", "%1（軌跡はラインから %2 m の所を通ります）"), "tn"},
    {"%1 (the track passes %2 km from the gate)",
     QT_TRANSLATE_NOOP("TMessages", "%1（軌跡はラインから %2 km の所を通ります）"), "tn"},
    {"%1 (the track passes %2 m from the gate, heading %3 against the gate's %4)",
     QT_TRANSLATE_NOOP(
         "TMessages",
         "%1（軌跡はラインから %2 m の所を進行方向 %3 で通ります。ラインの向きは %4）"),
     "tnnn"},
    {"%1 (the track passes %2 m from the gate, heading %3 against the gate's %4: reversed?)",
     QT_TRANSLATE_NOOP(
         "TMessages",
         "%1（軌跡はラインから %2 m の所を進行方向 %3 で通ります。ラインの向きは %4: 逆向き？）"),
     "tnnn"},
    {"%1 (the file's lap numbers repeat: laps numbered in session order)",
     QT_TRANSLATE_NOOP("TMessages",
                       "%1（ファイルの周回番号が重複するため、記録の順に番号を付けました）"),
     "t"},
    {"%1 (%2 laps timed by the file's own lap times)",
     QT_TRANSLATE_NOOP("TMessages", "%1（%2 周はファイル自体のラップタイムで計時）"), "tn"},
    {"%1 (%2 lap changes without a crossing of the file's start line: cut at the first point of "
     "the new lap)",
     QT_TRANSLATE_NOOP("TMessages",
                       "%1（周回の変わり目 %2 か所でファイルのスタートラインの通過が見つからない"
                       "ため、新しい周回の最初の点で区切りました）"),
     "tn"},
    {"%1 (%2 stretches between crossings span a jump of the clock: not laps)",
     QT_TRANSLATE_NOOP("TMessages",
                       "%1（ライン通過の間の %2 区間は時計が飛んでいるため周回にしません）"),
     "tn"},
    {"%1; the file's own laps were used and the given gate ignored",
     QT_TRANSLATE_NOOP("TMessages", "%1。ファイル自体の周回を使い、指定のラインは使いませんでした"),
     "t"},
    {"%1 duplicate times spread",
     QT_TRANSLATE_NOOP("TMessages", "重複した時刻 %1 個をずらしました"), "n"},
    {"%1 bad sentences dropped", QT_TRANSLATE_NOOP("TMessages", "不正な文 %1 個を除外"), "n"},
    {"%1 sentences ending in unexpected characters dropped",
     QT_TRANSLATE_NOOP("TMessages", "予期しない文字で終わる文 %1 個を除外"), "n"},
    {"%1 duplicate rows dropped", QT_TRANSLATE_NOOP("TMessages", "重複した行 %1 個を除外"), "n"},
    {"%1 void fixes dropped", QT_TRANSLATE_NOOP("TMessages", "無効な測位 %1 個を除外"), "n"},
    {"%1 unreadable points dropped", QT_TRANSLATE_NOOP("TMessages", "読めない点 %1 個を除外"), "n"},
    {"%1 points without a time dropped", QT_TRANSLATE_NOOP("TMessages", "時刻のない点 %1 個を除外"),
     "n"},
    {"%1 points out of time order dropped",
     QT_TRANSLATE_NOOP("TMessages", "時刻の順でない点 %1 個を除外"), "n"},
    {"%1 points jumping far off the track dropped",
     QT_TRANSLATE_NOOP("TMessages", "軌跡から大きく外れた点 %1 個を除外"), "n"},
    {"%1 points beyond the limit dropped",
     QT_TRANSLATE_NOOP("TMessages", "上限を超えた点 %1 個を除外"), "n"},
    {"%1 points lost in damaged telemetry",
     QT_TRANSLATE_NOOP("TMessages", "破損したテレメトリで失われた点 %1 個"), "n"},
    {"checksum wrong: read all the same",
     QT_TRANSLATE_NOOP("TMessages", "チェックサムが誤っていますが、そのまま読み込みました"), ""},
    {"read up to a fault (%1)",
     QT_TRANSLATE_NOOP("TMessages", "異常の手前まで読み込みました（%1）"), "t"},
    {"nothing", QT_TRANSLATE_NOOP("TMessages", "なし"), ""},
    {"%1; chapters %2", QT_TRANSLATE_NOOP("TMessages", "%1。チャプター %2"), "tt"},

    // Camera videos: their GPS and the sync.
    {"the first run has no GPS time (a .dtb run)",
     QT_TRANSLATE_NOOP("TMessages", "走行1に GPS の時刻がありません（.dtb の走行）"), ""},
    {"the camera's GPS times cannot place the runs",
     QT_TRANSLATE_NOOP("TMessages", "カメラの GPS の時刻では走行の位置を決められません"), ""},
    {"camera GPS", QT_TRANSLATE_NOOP("TMessages", "カメラの GPS"), ""},
    {"clocks", QT_TRANSLATE_NOOP("TMessages", "時計"), ""},
    {"clocks + speed match %1", QT_TRANSLATE_NOOP("TMessages", "時計 + 速度の照合 %1"), "n"},
    {"the speeds of the runs and the camera do not match: the clocks alone give the sync",
     QT_TRANSLATE_NOOP("TMessages", "走行とカメラの速度が合わないため、時計だけで同期しました"),
     ""},
    {"the speeds of the runs and the camera do not match (%1): the clocks alone give the sync",
     QT_TRANSLATE_NOOP("TMessages",
                       "走行とカメラの速度が合わない（%1）ため、時計だけで同期しました"),
     "n"},
    {"sync: %1 s (%2)", QT_TRANSLATE_NOOP("TMessages", "同期: %1 秒（%2）"), "nt"},
    {"not a video file this program can read (%1)",
     QT_TRANSLATE_NOOP("TMessages", "このプログラムで読める動画ファイルではありません（%1）"), "t"},
    {"holds no video stream", QT_TRANSLATE_NOOP("TMessages", "映像のストリームがありません"), ""},
    {"cannot read the telemetry (%1)",
     QT_TRANSLATE_NOOP("TMessages", "テレメトリを読み込めません（%1）"), "t"},
    {"chapter %1 of the recording is missing (%2 is there)",
     QT_TRANSLATE_NOOP("TMessages", "記録のチャプター %1 がありません（%2 はあります）"), "tt"},
    {"the video holds no GPS (its telemetry has no GPS stream)",
     QT_TRANSLATE_NOOP("TMessages",
                       "動画に GPS がありません（テレメトリに GPS のストリームがありません）"),
     ""},
    {"the video holds no GPS (no telemetry track)",
     QT_TRANSLATE_NOOP("TMessages", "動画に GPS がありません（テレメトリのトラックがありません）"),
     ""},
    {"the camera's GPS never got a fix in this video",
     QT_TRANSLATE_NOOP("TMessages", "この動画ではカメラの GPS が一度も測位できていません"), ""},
    {"not a video (not a regular file)",
     QT_TRANSLATE_NOOP("TMessages", "動画ではありません（通常のファイルではありません）"), ""},
    {"no such file", QT_TRANSLATE_NOOP("TMessages", "ファイルがありません"), ""},
    {"cannot read the streams (%1)",
     QT_TRANSLATE_NOOP("TMessages", "ストリームを読み込めません（%1）"), "t"},
    {"holds no video stream that can be decoded",
     QT_TRANSLATE_NOOP("TMessages", "デコードできる映像のストリームがありません"), ""},
    {"not a video (it holds a still picture)",
     QT_TRANSLATE_NOOP("TMessages", "動画ではありません（静止画です）"), ""},
    {"the video has no picture size",
     QT_TRANSLATE_NOOP("TMessages", "動画にコマの大きさがありません"), ""},
    {"cannot open the video decoder (%1)",
     QT_TRANSLATE_NOOP("TMessages", "映像のデコーダを開けません（%1）"), "t"},
    {"no camera file", QT_TRANSLATE_NOOP("TMessages", "車載映像のファイルがありません"), ""},
    {"its sound differs from that of the first chapter (%1)",
     QT_TRANSLATE_NOOP("TMessages", "音声が最初のチャプター（%1）と異なります"), "t"},
    {"cannot seek (%1)", QT_TRANSLATE_NOOP("TMessages", "シークできません（%1）"), "t"},
    {"a picture of the video has no size",
     QT_TRANSLATE_NOOP("TMessages", "動画のコマに大きさがありません"), ""},
    {"out of memory", QT_TRANSLATE_NOOP("TMessages", "メモリ不足です"), ""},
    {"the picture format %1 cannot be converted",
     QT_TRANSLATE_NOOP("TMessages", "画素の形式 %1 を変換できません"), "t"},
    {"cannot decode the video (%1)",
     QT_TRANSLATE_NOOP("TMessages", "映像をデコードできません（%1）"), "t"},
    {"cannot be read any further (%1)",
     QT_TRANSLATE_NOOP("TMessages", "これ以上読み込めません（%1）"), "t"},
    {"the video is tagged to turn by %1 degrees; only quarter turns are made, so it is shown as "
     "stored",
     QT_TRANSLATE_NOOP("TMessages",
                       "動画には %1 度の回転が指定されていますが、回転は 90 "
                       "度単位だけのため、記録された向きのまま表示します"),
     "n"},

    // Camera videos with the overlay, or side by side.
    {"cannot set up an MP4 file", QT_TRANSLATE_NOOP("TMessages", "MP4 ファイルを用意できません"),
     ""},
    {"the encoder %1 is missing", QT_TRANSLATE_NOOP("TMessages", "エンコーダ %1 がありません"),
     "t"},
    {"cannot open the encoder %1", QT_TRANSLATE_NOOP("TMessages", "エンコーダ %1 を開けません"),
     "t"},
    {"cannot add the video stream",
     QT_TRANSLATE_NOOP("TMessages", "映像のストリームを追加できません"), ""},
    {"cannot add the audio stream",
     QT_TRANSLATE_NOOP("TMessages", "音声のストリームを追加できません"), ""},
    {"the sound (%1) cannot be converted to AAC",
     QT_TRANSLATE_NOOP("TMessages", "音声（%1）を AAC に変換できません"), "t"},
    {"cannot open the sound's decoder",
     QT_TRANSLATE_NOOP("TMessages", "音声のデコーダを開けません"), ""},
    {"cannot open the AAC encoder", QT_TRANSLATE_NOOP("TMessages", "AAC エンコーダを開けません"),
     ""},
    {"cannot be created", QT_TRANSLATE_NOOP("TMessages", "作成できません"), ""},
    {"cannot write the file's header",
     QT_TRANSLATE_NOOP("TMessages", "ファイルのヘッダを書き込めません"), ""},
    {"the output is closed", QT_TRANSLATE_NOOP("TMessages", "出力は閉じられています"), ""},
    {"the video encoder failed", QT_TRANSLATE_NOOP("TMessages", "映像のエンコーダが失敗しました"),
     ""},
    {"cannot write the video", QT_TRANSLATE_NOOP("TMessages", "映像を書き込めません"), ""},
    {"the AAC encoder failed", QT_TRANSLATE_NOOP("TMessages", "AAC エンコーダが失敗しました"), ""},
    {"cannot write the sound", QT_TRANSLATE_NOOP("TMessages", "音声を書き込めません"), ""},
    {"cannot decode the sound", QT_TRANSLATE_NOOP("TMessages", "音声をデコードできません"), ""},
    {"cannot convert the sound", QT_TRANSLATE_NOOP("TMessages", "音声を変換できません"), ""},
    {"nothing was written", QT_TRANSLATE_NOOP("TMessages", "何も書き込まれませんでした"), ""},
    {"no picture to write", QT_TRANSLATE_NOOP("TMessages", "書き込むコマがありません"), ""},
    {"cannot complete the file", QT_TRANSLATE_NOOP("TMessages", "ファイルを完成できません"), ""},
    {"cannot be put in place: %1", QT_TRANSLATE_NOOP("TMessages", "所定の場所に置けません: %1"),
     "t"},
    {"cannot scale its pictures", QT_TRANSLATE_NOOP("TMessages", "コマの大きさを変えられません"),
     ""},
    {"no runs to show", QT_TRANSLATE_NOOP("TMessages", "表示する走行がありません"), ""},
    {"more camera videos (%1) than runs (%2)",
     QT_TRANSLATE_NOOP("TMessages", "車載映像（%1 本）が走行（%2 本）より多くあります"), "nn"},
    {"the first run (the reference) needs a camera video",
     QT_TRANSLATE_NOOP("TMessages", "走行1（基準）には車載映像が必要です"), ""},
    {"the picture size must be both even, %1 to %2 by %3 to %4",
     QT_TRANSLATE_NOOP("TMessages", "画面の大きさは幅 %1〜%2、高さ %3〜%4 の偶数にしてください"),
     "nnnn"},
    {"at most %1 camera videos", QT_TRANSLATE_NOOP("TMessages", "車載映像は %1 本までです"), "n"},
    {"the run (from %1 s for %2 s) lies entirely outside the camera video (0 to %3 s); check "
     "--sync",
     QT_TRANSLATE_NOOP("TMessages",
                       "この走行（%1 秒から %2 秒間）が車載映像（0〜%3 "
                       "秒）の範囲の外にあります。同期を確かめてください"),
     "nnn"},
    {"the runs are too long for one video",
     QT_TRANSLATE_NOOP("TMessages", "走行が長すぎて 1 本の動画にできません"), ""},
    {"no runs to lay over the camera video",
     QT_TRANSLATE_NOOP("TMessages", "車載映像に重ねる走行がありません"), ""},
    {"the runs (from %1 s for %2 s) lie entirely outside the camera video (0 to %3 s); check "
     "--sync",
     QT_TRANSLATE_NOOP("TMessages",
                       "走行（%1 秒から %2 秒間）が車載映像（0〜%3 "
                       "秒）の範囲の外にあります。同期を確かめてください"),
     "nnn"},
    {"the camera video holds no pictures",
     QT_TRANSLATE_NOOP("TMessages", "車載映像にコマがありません"), ""},
    {"the camera video holds no pictures in the span of the runs",
     QT_TRANSLATE_NOOP("TMessages", "走行の範囲の車載映像にコマがありません"), ""},
    {"the camera video ends early, at %1 s of %2 s (cut short or removed while it was read)",
     QT_TRANSLATE_NOOP("TMessages",
                       "車載映像が %2 秒のうち %1 "
                       "秒で終わっています（読み込み中に切り詰められたか削除されました）"),
     "nn"},
    {"the camera video ends at %1 s; run %2 goes on to %3 s, its pane holding its last picture",
     QT_TRANSLATE_NOOP("TMessages",
                       "車載映像が %1 秒で終わります。走行%2は %3 "
                       "秒まで続くため、その枠は最後のコマのままになります"),
     "nnn"},

    // Writing videos.
    {"Failed to retrieve bitmap header and pixels. Err: %1",
     QT_TRANSLATE_NOOP("TMessages",
                       "ビットマップのヘッダとピクセルを取得できませんでした。エラー: %1"),
     "n"},
    {"WavFileName must name a file with the .wav extension",
     QT_TRANSLATE_NOOP("TMessages", "WavFileName には拡張子 .wav のファイルを指定してください"),
     ""},
    {"Video must be initialized.", QT_TRANSLATE_NOOP("TMessages", "ビデオが初期化されていません。"),
     ""},
    {"Video must be finalized", QT_TRANSLATE_NOOP("TMessages", "ビデオが完了していません"), ""},
    {"The video must be opened before frames are written",
     QT_TRANSLATE_NOOP("TMessages", "フレームを書き込む前にビデオを開いてください"), ""},
    {"Pixelformat not supported",
     QT_TRANSLATE_NOOP("TMessages", "このピクセル形式には対応していません"), ""},
    {"No compressor for %1 available", QT_TRANSLATE_NOOP("TMessages", "%1 の圧縮形式がありません"),
     "t"},
    {"%1 is not a part of an earlier video like this one: it was left as it was, and the video "
     "was not written",
     QT_TRANSLATE_NOOP("TMessages",
                       "%1 "
                       "はこのような以前のビデオの分割ファイルではないため、そのまま残し、ビデオは"
                       "書き出しませんでした"),
     "t"},
    {"Failed to create AVI video file: %1",
     QT_TRANSLATE_NOOP("TMessages", "AVI ビデオファイルを作成できませんでした: %1"), "t"},
    {"Failed to add Frame: %1",
     QT_TRANSLATE_NOOP("TMessages", "フレームを追加できませんでした: %1"), "t"},
    {"Failed to complete AVI video file: %1",
     QT_TRANSLATE_NOOP("TMessages", "AVI ビデオファイルを完成できませんでした: %1"), "t"},
    {"Could not delete %1 file might be in use. Try to close the folder if it's open in Explorer",
     QT_TRANSLATE_NOOP("TMessages",
                       "%1 "
                       "を削除できませんでした。ファイルが使用中かもしれません。フォルダを開いてい"
                       "る場合は閉じてください"),
     "t"},
    {"Failed to create AVI video file %1: %2",
     QT_TRANSLATE_NOOP("TMessages", "AVI ビデオファイル %1 を作成できませんでした: %2"), "tt"},
    {"Failed to create AVI video stream",
     QT_TRANSLATE_NOOP("TMessages", "AVI ビデオストリームを作成できませんでした"), ""},
    {"Failed to create compressed stream",
     QT_TRANSLATE_NOOP("TMessages", "圧縮ストリームを作成できませんでした"), ""},
    {"Failed to set AVI stream format",
     QT_TRANSLATE_NOOP("TMessages", "AVI ストリームの形式を設定できませんでした"), ""},
    {"Failed to retrieve bitmap info",
     QT_TRANSLATE_NOOP("TMessages", "ビットマップの情報を取得できませんでした"), ""},
    {"Failed to add Frame. Err: %1 (%2)",
     QT_TRANSLATE_NOOP("TMessages", "フレームを追加できませんでした。エラー: %1（%2）"), "tt"},
    {"Failed to complete AVI video file %1. Err: %2 (%3)",
     QT_TRANSLATE_NOOP("TMessages",
                       "AVI ビデオファイル %1 を完成できませんでした。エラー: %2（%3）"),
     "ttt"},
    {"the video format follows the file's extension: .avi (the compressor list), .mp4 (H.264 or "
     "HEVC), .mov (transparent: QuickTime Animation, ProRes 4444 or PNG) or .webm (transparent "
     "VP9)",
     QT_TRANSLATE_NOOP(
         "TMessages",
         "ビデオの形式はファイルの拡張子で決まります: .avi（圧縮形式の一覧）、.mp4（H.264 または "
         "HEVC）、.mov（透過: QuickTime Animation、ProRes 4444 または PNG）、.webm（透過 VP9）"),
     ""},
    {"%1 is not written into %2 files (%3)",
     QT_TRANSLATE_NOOP("TMessages", "%1 は %2 ファイルには書き込めません（%3）"), "ttt"},
    {"a frame of %1 x %2 pixels cannot be written",
     QT_TRANSLATE_NOOP("TMessages", "%1 x %2 ピクセルのフレームは書き込めません"), "nn"},
    {"The %1 encoder is not installed (FFmpeg's libavcodec)",
     QT_TRANSLATE_NOOP("TMessages",
                       "%1 エンコーダがインストールされていません（FFmpeg の libavcodec）"),
     "t"},
    {"Failed to create video file %1: %2",
     QT_TRANSLATE_NOOP("TMessages", "ビデオファイル %1 を作成できませんでした: %2"), "tt"},
    {"Failed to create the video stream of %1",
     QT_TRANSLATE_NOOP("TMessages", "%1 のビデオストリームを作成できませんでした"), "t"},
    {"Failed to open the %1 encoder: %2",
     QT_TRANSLATE_NOOP("TMessages", "%1 エンコーダを開けませんでした: %2"), "tt"},
    {"Failed to set the video stream format: %1",
     QT_TRANSLATE_NOOP("TMessages", "ビデオストリームの形式を設定できませんでした: %1"), "t"},
    {"Failed to write the header of %1: %2",
     QT_TRANSLATE_NOOP("TMessages", "%1 のヘッダを書き込めませんでした: %2"), "tt"},
    {"Failed to set up the pixel conversion for %1",
     QT_TRANSLATE_NOOP("TMessages", "%1 のピクセル変換を用意できませんでした"), "t"},
    {"Out of memory for the frames of %1",
     QT_TRANSLATE_NOOP("TMessages", "%1 のフレームのためのメモリが足りません"), "t"},
    {"Frame %1 of %2 is %3 x %4 pixels; the video is %5 x %6",
     QT_TRANSLATE_NOOP("TMessages",
                       "%2 のフレーム %1 は %3 x %4 ピクセルですが、ビデオは %5 x %6 です"),
     "ntnnnn"},
    {"Failed to add a frame to %1 after frame %2: %3",
     QT_TRANSLATE_NOOP("TMessages", "%1 のフレーム %2 の後にフレームを追加できませんでした: %3"),
     "tnt"},
    {"Failed to complete %1: %2", QT_TRANSLATE_NOOP("TMessages", "%1 を完成できませんでした: %2"),
     "tt"},
    {"it is a folder", QT_TRANSLATE_NOOP("TMessages", "それはフォルダです"), ""},
    {"it is not a regular file",
     QT_TRANSLATE_NOOP("TMessages", "それは通常のファイルではありません"), ""},
    {"Could not replace %1: %2",
     QT_TRANSLATE_NOOP("TMessages", "%1 を置き換えられませんでした: %2"), "tt"},
    {"Cannot complete %1: %2", QT_TRANSLATE_NOOP("TMessages", "%1 を完成できません: %2"), "tt"},
    {"Could not remove %1, a part of an earlier video: %2",
     QT_TRANSLATE_NOOP("TMessages", "以前のビデオの分割ファイル %1 を削除できませんでした: %2"),
     "tt"},
    {"Cannot write a frame of %1 x %2 pixels: width and height must be even and at least 2",
     QT_TRANSLATE_NOOP(
         "TMessages",
         "%1 x %2 ピクセルのフレームは書き込めません: 幅と高さは 2 以上の偶数にしてください"),
     "nn"},
    {"Cannot write a frame of %1 x %2 pixels: too large for an AVI file",
     QT_TRANSLATE_NOOP("TMessages",
                       "%1 x %2 ピクセルのフレームは書き込めません: AVI ファイルには大きすぎます"),
     "nn"},
    {"Cannot allocate the chunk index of %1",
     QT_TRANSLATE_NOOP("TMessages", "%1 のチャンクの索引を確保できません"), "t"},
    {"Cannot allocate the frame buffer of %1",
     QT_TRANSLATE_NOOP("TMessages", "%1 のフレームバッファを確保できません"), "t"},
    {"Cannot replace %1: %2", QT_TRANSLATE_NOOP("TMessages", "%1 を置き換えられません: %2"), "tt"},
    {"Cannot create %1: %2", QT_TRANSLATE_NOOP("TMessages", "%1 を作成できません: %2"), "tt"},
    {"Cannot write the headers of %1: %2",
     QT_TRANSLATE_NOOP("TMessages", "%1 のヘッダを書き込めません: %2"), "tt"},
    {"Cannot add a frame of %1 x %2 pixels to %3 of %4 x %5",
     QT_TRANSLATE_NOOP("TMessages", "%1 x %2 ピクセルのフレームを %4 x %5 の %3 に追加できません"),
     "nntnn"},
    {"Cannot add a frame to %1: the chunk index is full: %2",
     QT_TRANSLATE_NOOP("TMessages",
                       "%1 にフレームを追加できません: チャンクの索引がいっぱいです: %2"),
     "tt"},
    {"Cannot write a frame to %1: %2",
     QT_TRANSLATE_NOOP("TMessages", "%1 にフレームを書き込めません: %2"), "tt"},
    {"Cannot write the index of %1: %2",
     QT_TRANSLATE_NOOP("TMessages", "%1 の索引を書き込めません: %2"), "tt"},
    {"Cannot complete the headers of %1: %2",
     QT_TRANSLATE_NOOP("TMessages", "%1 のヘッダを完成できません: %2"), "tt"},

    // A known message with details after it: the details as they are, or translated in turn.
    // These only wrap another shape: tried after a name before a message and after lists.
    {"%1 (%2)", QT_TRANSLATE_NOOP("TMessages", "%1（%2）"), "mt"},
    {"%1: %2", QT_TRANSLATE_NOOP("TMessages", "%1: %2"), "mt"},
};

// The separators of a list of messages ("2 void fixes dropped, 3 duplicate rows dropped").
constexpr const char* ListSeparators[][2] = {
    {", ", QT_TRANSLATE_NOOP("TMessages", "、")},
    {"; ", QT_TRANSLATE_NOOP("TMessages", "。")},
};

// The table must end with exactly these two wrapper entries. A shape appended after them would be
// tried only after Named and Listed, as a wrapper. A change of this count would move a specific
// shape into the wrapper pass, or a wrapper out of it.
constexpr std::ptrdiff_t WrapperShapes = 2;  // the last shapes of the table

// Past this depth, Of returns the text unchanged and unknown, so an 'm' placeholder nested that
// deep fails to match.
constexpr int MaxDepth = 12;  // nesting of messages in messages; real ones stay below 6

// The matching steps one line may take: real messages take a few thousand, and a file name full
// of ": " or " (" could otherwise hold the window for a minute. A line that needs more is shown as
// it stands, as one of no known shape.
constexpr long MaxSteps = 200000;

// One piece of a compiled English pattern: either a literal run of text, or a placeholder with its
// argument slot and kind.
struct TPiece {
    QString Literal;  // empty for a placeholder
    // A negative value marks a literal. Match tells the two piece types apart by this field, not
    // by Literal.
    int Arg = -1;     // 0-based placeholder number
    // 'n' accepts only what IsNumber accepts, 'm' only a text that is one known shape as it
    // stands, and 't' any text.
    char Kind = 't';
};

// A shape split into pieces in the order of its English text, with a pointer back to its table
// entry for the translated pattern.
struct TCompiledShape {
    std::vector<TPiece> Pieces;
    // The highest placeholder number used, so a shape that uses %1 and %3 still gets three slots.
    int Args = 0;
    // Points into Shapes, which is never changed after startup, so the pointer stays valid.
    const TMessageShape* Shape = nullptr;
};

// Whether `text` holds a placeholder %1 to %9 at `at`.
bool PlaceholderAt(const QString& text, qsizetype at) {
    // The caller must pass at < size. A "%10" reads as placeholder %1 followed by the literal "0".
    return text[at] == '%' && at + 1 < text.size() && text[at + 1] >= '1' && text[at + 1] <= '9';
}

// Only the English side is compiled. The translated side may put its placeholders in another
// order, as "%1 at byte %2" does, because Fill places them by number.
std::vector<TCompiledShape> Compile() {
    std::vector<TCompiledShape> all;
    for (const TMessageShape& shape : Shapes) {
        TCompiledShape c;
        c.Shape = &shape;
        const QString english = QString::fromUtf8(shape.English);
        const std::string_view kinds = shape.Kinds;
        QString literal;
        for (qsizetype i = 0; i < english.size(); ++i) {
            if (PlaceholderAt(english, i)) {
                // Closes the literal collected so far. Shapes with a placeholder at the start get
                // no empty literal piece.
                if (!literal.isEmpty()) c.Pieces.push_back({literal});
                literal.clear();
                // Maps '1'..'9' to slots 0..8.
                const int arg = english[i + 1].digitValue() - 1;
                const auto at = static_cast<std::size_t>(arg);
                // Kinds are indexed by placeholder number, not by position in the text. A Kinds
                // string shorter than the highest number leaves the rest as 't'. For example, "%1
                // (%2)" with "mt" gives kind 'm' to slot 0 and 't' to slot 1.
                c.Pieces.push_back({QString(), arg, at < kinds.size() ? kinds[at] : 't'});
                c.Args = std::max(c.Args, arg + 1);
                // Skips the digit that was just consumed.
                ++i;
            } else {
                literal += english[i];
            }
        }
        // The trailing literal, if any. "%1 (%2)" compiles to placeholder 0, literal " (",
        // placeholder 1 and literal ")".
        if (!literal.isEmpty()) c.Pieces.push_back({literal});
        all.push_back(std::move(c));
    }
    return all;
}

// Compiled on first use. The function-local static is initialized once, even under concurrent
// first calls.
const std::vector<TCompiledShape>& CompiledShapes() {
    static const std::vector<TCompiledShape> shapes = Compile();
    return shapes;
}

bool IsNumber(const QString& text) {
    // Accepts an optional minus sign, then either a digit followed by digits, dots and commas, or
    // nan or inf. "29.97", "1,234" and "-3" pass, while "+5", "1e6" and the empty string fail.
    static const QRegularExpression number(QStringLiteral("\\A-?(?:[0-9][0-9.,]*|nan|inf)\\z"));
    return number.match(text).hasMatch();
}

// Puts each %N of `pattern` in one pass, so that a value holding "%2" stays as it is.
QString Fill(const QString& pattern, const std::vector<QString>& values) {
    // Scans the pattern once. A value that holds "%2" is copied into the output and never scanned
    // again.
    QString out;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (PlaceholderAt(pattern, i)) {
            const auto n = static_cast<std::size_t>(pattern[i + 1].digitValue() - 1);
            // A placeholder numbered beyond the values given stays in the output as typed.
            if (n < values.size()) {
                out += values[n];
                ++i;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}

// One line's translation; every part of it is translated once however often it is tried.
class TTranslation {
  public:
    // The line in the window's language, or as it stands.
    QString Line(const QString& line) {
        // Whether the line was known does not matter here. An unknown line already comes back as
        // it stands.
        bool known = false;
        const QString result = Of(line, 0, known);
        // Once the budget is spent anywhere in the line, the whole line is returned untranslated,
        // even if parts of it were matched. This keeps a half-matched result from being shown.
        return steps_ > MaxSteps ? line : result;
    }

    // The text in the window's language; `known` tells whether it had a known shape. A text
    // `whole` is one shape as it stands, not a file name before a message nor a list.
    QString Of(const QString& text, int depth, bool& known, bool whole = false) {
        // The two caches are kept apart because a `whole` lookup skips the Named and Listed
        // routes. So the same text can be unknown as a whole yet known as a named message or a
        // list.
        auto& done = done_[whole ? 1 : 0];
        // A hit returns the stored result and flag. Backtracking in Match may ask about the same
        // substring many times.
        if (const auto it = done.constFind(text); it != done.constEnd()) {
            known = it->second;
            return it->first;
        }
        known = false;
        QString result = text;
        // Empty text is never known, so a list split that leaves an empty item fails as a list.
        // Text past the depth limit or the step budget stays unknown.
        if (!text.isEmpty() && depth <= MaxDepth && steps_ <= MaxSteps) {
            const auto& shapes = CompiledShapes();
            const auto wrappers = shapes.end() - WrapperShapes;
            // Order matters. Specific shapes win over the wrappers, so "no valid fix (3 void
            // fixes)" matches its own shape before "%1 (%2)" could split it. Named and Listed run
            // before the wrappers, so "file: message" keeps the file name rather than failing as
            // "%1: %2" with an unknown first part.
            known = Shaped(text, shapes.begin(), wrappers, depth, result) ||
                    (!whole && (Named(text, depth, result) || Listed(text, depth, result))) ||
                    Shaped(text, wrappers, shapes.end(), depth, result);
        }
        // Unknown results are cached too, so a failed substring is not tried again during
        // backtracking.
        done.insert(text, {result, known});
        return result;
    }

  private:
    using TShapes = std::vector<TCompiledShape>::const_iterator;

    // Tries the shapes in table order, and the first whole match wins. Numbers are copied as they
    // are. Any other argument is translated in turn; if it is unknown, Of returns it unchanged, so
    // file names and raw details pass through.
    bool Shaped(const QString& text, TShapes first, TShapes last, int depth, QString& result) {
        for (TShapes shape = first; shape != last; ++shape) {
            // Fresh slots for each shape, so values from a shape that failed halfway cannot leak
            // into the next one.
            std::vector<QString> args(static_cast<std::size_t>(shape->Args));
            if (!Match(*shape, 0, text, 0, depth, args)) continue;
            std::vector<QString> values;
            for (const QString& arg : args) {
                bool inner = false;
                values.push_back(IsNumber(arg) ? arg : Of(arg, depth + 1, inner));
            }
            // The source text of this lookup is the shape's Japanese entry. With no translator
            // installed, translate returns that source text itself.
            result = Fill(QCoreApplication::translate(Context, shape->Shape->Japanese), values);
            return true;
        }
        return false;
    }

    // "file: message", "file: line 3: message": the name stays, the message is translated.
    bool Named(const QString& text, int depth, QString& result) {
        // Tries each ": " from the left, so the shortest name prefix that leaves a known message
        // wins. For example, "a: b: no track points" first tries "b: no track points", which is
        // itself known through Named, so "a: b: " stays and only the message is translated.
        for (qsizetype at = text.indexOf(QLatin1String(": ")); at >= 0;
             at = text.indexOf(QLatin1String(": "), at + 1)) {
            bool known = false;
            const QString rest = Of(text.mid(at + 2), depth + 1, known);
            if (known) {
                // The prefix, including its ": ", is kept exactly as written.
                result = text.left(at + 2) + rest;
                return true;
            }
        }
        return false;
    }

    // A list of messages, each of a known shape.
    bool Listed(const QString& text, int depth, QString& result) {
        // Tries ", " first and then "; ". If an item itself contains ", ", the comma split fails
        // because that item is unknown, and the semicolon split gets its turn.
        for (const auto& [english, japanese] : ListSeparators) {
            const QStringList items = text.split(QLatin1String(english));
            // A text without this separator is not a list under it.
            if (items.size() < 2) continue;
            QStringList done;
            bool all = true;
            for (const QString& item : items) {
                bool known = false;
                done << Of(item, depth + 1, known);
                // Every item is still translated after one fails, and the results are cached for
                // later attempts. The list counts only if every item is known.
                all = all && known;
            }
            if (all) {
                // The items are joined with the translated separator. For example, "2 void fixes
                // dropped, 3 duplicate rows dropped" becomes the two translated items joined by
                // the translated comma.
                result = done.join(QCoreApplication::translate(Context, japanese));
                return true;
            }
        }
        return false;
    }

    // Fills `args` so that the pieces from `piece` on spell `text` from `at`, the shortest
    // placeholders first; a placeholder of kind 'n' holds a number, of kind 'm' a known message
    // as it stands.
    bool Match(const TCompiledShape& shape, std::size_t piece, const QString& text, qsizetype at,
               int depth, std::vector<QString>& args) {
        // Every call counts against the line's budget, literal steps included. Once the budget is
        // spent, every pending call returns false and the search unwinds.
        if (++steps_ > MaxSteps) return false;
        // A match must use up the whole text. A shape that matches only a prefix is rejected.
        if (piece == shape.Pieces.size()) return at == text.size();
        const TPiece& p = shape.Pieces[piece];
        // A literal must appear exactly at `at`, and the rest of the pieces must match after it.
        if (p.Arg < 0)
            return QStringView(text).mid(at).startsWith(p.Literal) &&
                   Match(shape, piece + 1, text, at + p.Literal.size(), depth, args);
        // Checks a candidate value for the placeholder, stores it in the argument's slot and
        // matches the rest from `end`. A slot written during a failed try is overwritten by the
        // next try before it is read.
        const auto fits = [&](qsizetype end) {
            const QString value = text.mid(at, end - at);
            if (p.Kind == 'n' && !IsNumber(value)) return false;
            if (p.Kind == 'm') {
                bool known = false;
                // The 'm' test uses whole = true, so the value must be one shape as it stands, not
                // a name-prefixed message or a list. This keeps a wrapper like "%1: %2" from
                // swallowing a file name as its message.
                Of(value, depth + 1, known, true);
                if (!known) return false;
            }
            args[static_cast<std::size_t>(p.Arg)] = value;
            return Match(shape, piece + 1, text, end, depth, args);
        };
        // A trailing placeholder takes all the remaining text, which may be empty for kind 't'.
        if (piece + 1 == shape.Pieces.size()) return fits(text.size());
        const QString& next = shape.Pieces[piece + 1].Literal;  // shapes never put two in a row
        // Tries each occurrence of the next literal from the left, so each placeholder is first
        // given its shortest value. For example, "%1 at byte %2" on "a message cut short at byte
        // 40" tries " at byte " at its first occurrence. There "a message cut short" is a known
        // shape and "40" is a number, so the match succeeds with {"a message cut short", "40"}.
        for (qsizetype end = text.indexOf(next, at); end >= 0; end = text.indexOf(next, end + 1))
            if (fits(end)) return true;
        return false;
    }

    // Indexed by `whole`: slot 0 for full lookups and slot 1 for the shape-only tests that Match
    // makes for 'm' placeholders. Each entry maps a text to its result and its known flag.
    QHash<QString, std::pair<QString, bool>> done_[2];  // by `whole`
    // Shared by every Match call on one line, across all shapes and depths. It is reset only by
    // making a new TTranslation.
    long steps_ = 0;
};

}  // namespace

QString WindowMessage(const QString& message) {
    // Each line is translated on its own. A trailing newline gives an empty last line, which stays
    // empty, so the line breaks are kept.
    QStringList lines = message.split(QLatin1Char('\n'));
    // A new TTranslation for each line gives each line its own cache and its own step budget. A
    // costly line therefore cannot spend the budget of the lines after it.
    for (QString& line : lines) line = TTranslation().Line(line);
    return lines.join(QLatin1Char('\n'));
}

QString WindowMessage(const std::string& message) {
    // Converts from UTF-8, so English messages from the lower layers may carry non-ASCII file
    // names.
    return WindowMessage(QString::fromStdString(message));
}

// Returns the uncompiled table, the same object whose entries the compiled shapes point into.
const std::vector<TMessageShape>& MessageShapes() { return Shapes; }
