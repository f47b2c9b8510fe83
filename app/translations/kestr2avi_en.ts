<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>TAnalysisController</name>
    <message>
        <source>セクターラインを追加</source>
        <translation>Add a sector line</translation>
    </message>
    <message>
        <source>セクターをすべて消去</source>
        <translation>Clear all sectors</translation>
    </message>
    <message>
        <source>区間差の基準</source>
        <translation>Reference of the gaps</translation>
    </message>
    <message>
        <source>走行1</source>
        <translation>Run 1</translation>
    </message>
    <message>
        <source>最速ラップ</source>
        <translation>Fastest lap</translation>
    </message>
    <message>
        <source>区間差グラフ</source>
        <translation>Gap plots</translation>
    </message>
    <message>
        <source>ミニセクター</source>
        <translation>Minisectors</translation>
    </message>
    <message>
        <source>区間タイム表</source>
        <translation>Sector times</translation>
    </message>
    <message>
        <source>走行データを読み込んでから、走行1の軌跡をクリックしてください。</source>
        <translation>Load a run first, then click run 1&apos;s trace.</translation>
    </message>
    <message>
        <source>セクターラインは %1 本までです</source>
        <translation>At most %1 sector lines</translation>
    </message>
    <message>
        <source>セクターラインの位置で走行1の軌跡をクリックしてください</source>
        <translation>Click on the trace of run 1 where the sector line goes</translation>
    </message>
    <message>
        <source>セクターライン %1 本</source>
        <translation>%1 sector lines</translation>
    </message>
</context>
<context>
    <name>TCompositeController</name>
    <message>
        <source>車載映像に重ねる…</source>
        <translation>Lay over camera video…</translation>
    </message>
    <message>
        <source>車載映像に重ねています… %1</source>
        <translation>Laying over the camera video… %1</translation>
    </message>
    <message>
        <source>車載映像に重ねました（%1 コマ）</source>
        <translation>Laid over the camera video (%1 pictures)</translation>
    </message>
    <message>
        <source>車載映像が %1 秒で終わるため、合成もそこで終わりました（走行は %2 秒まで続きます）。</source>
        <translation>The camera video ends at %1 s, so the composite ends there too (the runs go on to %2 s).</translation>
    </message>
</context>
<context>
    <name>TCompositeDialogs</name>
    <message>
        <source>車載映像を開く</source>
        <translation>Open camera video</translation>
    </message>
    <message>
        <source>重ねた映像の保存</source>
        <translation>Save the composite video</translation>
    </message>
    <message>
        <source>MP4ファイル (*.mp4)</source>
        <translation>MP4 files (*.mp4)</translation>
    </message>
</context>
<context>
    <name>TCompressorDialog</name>
    <message>
        <source>Export quality</source>
        <translation>Export quality</translation>
    </message>
    <message>
        <source>Constant quality</source>
        <translation>Constant quality</translation>
    </message>
    <message>
        <source>Average bit rate</source>
        <translation>Average bit rate</translation>
    </message>
    <message>
        <source>Rate control</source>
        <translation>Rate control</translation>
    </message>
    <message>
        <source>%1: %2 looks like the source; %3 is better</source>
        <translation>%1: %2 looks like the source; %3 is better</translation>
    </message>
    <message>
        <source>lower</source>
        <translation>lower</translation>
    </message>
    <message>
        <source>higher</source>
        <translation>higher</translation>
    </message>
    <message>
        <source> kbit/s</source>
        <translation> kbit/s</translation>
    </message>
    <message>
        <source>Bit rate</source>
        <translation>Bit rate</translation>
    </message>
    <message>
        <source>Preset</source>
        <translation>Preset</translation>
    </message>
    <message>
        <source>One a second</source>
        <translation>One a second</translation>
    </message>
    <message>
        <source> frames</source>
        <translation> frames</translation>
    </message>
    <message>
        <source>Key frame every</source>
        <translation>Key frame every</translation>
    </message>
    <message>
        <source>Thin coloured lines keep their colour only with 4:4:4 or RGB</source>
        <translation>Thin coloured lines keep their colour only with 4:4:4 or RGB</translation>
    </message>
    <message>
        <source>Chroma</source>
        <translation>Chroma</translation>
    </message>
    <message>
        <source>None: an AVI keeps no display times, so frames are stored in the order they are shown</source>
        <translation>None: an AVI keeps no display times, so frames are stored in the order they are shown</translation>
    </message>
    <message>
        <source>B-frames</source>
        <translation>B-frames</translation>
    </message>
</context>
<context>
    <name>TDialogs</name>
    <message>
        <source>走行データ|*.dtb</source>
        <translation>Runs|*.dtb</translation>
    </message>
    <message>
        <source>コース図|*.pth</source>
        <translation>Course maps|*.pth</translation>
    </message>
    <message>
        <source>AVIファイル|*.avi</source>
        <translation>AVI files|*.avi</translation>
    </message>
    <message>
        <source>他のロガーの記録 (*.gpx *.nmea *.nma *.nme *.log *.txt *.csv *.vbo *.fit *.mp4 *.mov *.lrv);;すべてのファイル (*)</source>
        <translation>Sessions of other loggers (*.gpx *.nmea *.nma *.nme *.log *.txt *.csv *.vbo *.fit *.mp4 *.mov *.lrv);;All files (*)</translation>
    </message>
    <message>
        <source>出力が完了しました:
%1</source>
        <translation>The video is ready:
%1</translation>
    </message>
    <message>
        <source>フォルダを開く</source>
        <translation>Open Folder</translation>
    </message>
    <message>
        <source>再生</source>
        <translation>Play</translation>
    </message>
</context>
<context>
    <name>TEditController</name>
    <message>
        <source>編集(&amp;E)</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>走行の削除を元に戻す(&amp;U)</source>
        <translation>&amp;Undo Remove Run</translation>
    </message>
</context>
<context>
    <name>TFilesController</name>
    <message>
        <source>最近使ったファイル(&amp;M)</source>
        <translation>Recent &amp;files</translation>
    </message>
    <message>
        <source>%1 が見つからないため、最近使ったファイルから外しました。</source>
        <translation>%1 was not found and has been removed from the recent files.</translation>
    </message>
    <message>
        <source>%1 は入力のファイル %2 です。出力には別の名前を付けてください。</source>
        <translation>%1 is the input %2: choose another name for the output.</translation>
    </message>
    <message>
        <source>%1 個の走行を読み込みました。空きスロットがないため、残りの %2 個は読み込んでいません。</source>
        <translation>%1 runs were loaded. %2 more were not: all slots are full.</translation>
    </message>
    <message>
        <source>空きスロットがないため、走行を読み込んでいません。走行を削除してから読み込んでください。</source>
        <translation>No run was loaded: every slot is in use. Remove a run, then load again.</translation>
    </message>
</context>
<context>
    <name>TFormMain</name>
    <message>
        <source>終了(&amp;X)</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>ヘルプ(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>キー操作(&amp;K)</source>
        <translation>&amp;Keys</translation>
    </message>
    <message>
        <source>ファイル(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>表示(&amp;V)</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>出力(&amp;O)</source>
        <translation>&amp;Output</translation>
    </message>
    <message>
        <source>走行データを読み込む(&amp;R)…</source>
        <translation>Load &amp;run…</translation>
    </message>
    <message>
        <source>走行データ読込</source>
        <translation>Load run</translation>
    </message>
    <message>
        <source>削除</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>ズームイン</source>
        <translation>Zoom in</translation>
    </message>
    <message>
        <source>ズームアウト</source>
        <translation>Zoom out</translation>
    </message>
    <message>
        <source>減速区間表示／非表示</source>
        <translation>Show / hide deceleration</translation>
    </message>
    <message>
        <source>コース図読込</source>
        <translation>Load course map</translation>
    </message>
    <message>
        <source>コース図調整・右へ</source>
        <translation>Move course map right</translation>
    </message>
    <message>
        <source>コース図調整・左へ</source>
        <translation>Move course map left</translation>
    </message>
    <message>
        <source>コース図調整・下へ</source>
        <translation>Move course map down</translation>
    </message>
    <message>
        <source>コース図調整・上へ</source>
        <translation>Move course map up</translation>
    </message>
    <message>
        <source>ｘ1</source>
        <translation>x1</translation>
    </message>
    <message>
        <source>ｘ2</source>
        <translation>x2</translation>
    </message>
    <message>
        <source>ｘ4</source>
        <translation>x4</translation>
    </message>
    <message>
        <source>ｘ8</source>
        <translation>x8</translation>
    </message>
    <message>
        <source>再生速度</source>
        <translation>Playback speed</translation>
    </message>
    <message>
        <source>圧縮の品質</source>
        <translation>Compression quality</translation>
    </message>
    <message>
        <source>圧縮プログラムの選択</source>
        <translation>Choose the compressor</translation>
    </message>
    <message>
        <source>設定</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>圧縮の設定</source>
        <translation>Compressor settings</translation>
    </message>
    <message>
        <source>AVI出力</source>
        <translation>Write AVI</translation>
    </message>
    <message>
        <source>AVI ファイルに書き出す</source>
        <translation>Write an AVI file</translation>
    </message>
    <message>
        <source>出力中です。出力を中止してウィンドウを閉じますか？</source>
        <translation>An export is running. Stop it and close the window?</translation>
    </message>
    <message>
        <source>Space: 再生／一時停止
← →: 1コマ戻る／進む
Home / End: 先頭へ／末尾へ
マウスホイール: ズーム
地図のクリック: その地点の時刻へ
Ctrl+O: 走行データを読み込む
Ctrl+Q: 終了
F1: このヘルプ</source>
        <translation>Space: play / pause
← →: one frame back / forward
Home / End: to the start / end
Mouse wheel: zoom
Click on the map: the time at that place
Ctrl+O: load a run
Ctrl+Q: exit
F1: this help</translation>
    </message>
    <message>
        <source>同じ名前の分割ファイルが既にあります。%1

置き換えますか？</source>
        <translation>Part files of this name already exist.%1

Replace them?</translation>
    </message>
    <message>
        <source>ビデオを %1 個のファイルに分けて書き出しました:</source>
        <translation>The video was written as %1 files:</translation>
    </message>
    <message>
        <source>次のファイルはこのビデオの分割ファイルではないため、そのまま残しました:</source>
        <translation>These files are not parts of this video and were left as they are:</translation>
    </message>
</context>
<context>
    <name>TLanguageController</name>
    <message>
        <source>言語 / Language</source>
        <translation>言語 / Language</translation>
    </message>
    <message>
        <source>表示言語は次回の起動から切り替わります。</source>
        <translation>The language changes when the program starts next.</translation>
    </message>
</context>
<context>
    <name>TLapListDialog</name>
    <message>
        <source>周回</source>
        <translation>Lap</translation>
    </message>
    <message>
        <source>ラップタイム</source>
        <translation>Lap time</translation>
    </message>
    <message>
        <source>最高速度 %1</source>
        <translation>Top speed %1</translation>
    </message>
</context>
<context>
    <name>TLapPlotWindow</name>
    <message>
        <source>区間差グラフ</source>
        <translation>Gap plots</translation>
    </message>
    <message>
        <source>区間差 (s, +は遅れ)</source>
        <translation>Gap (s, + behind)</translation>
    </message>
    <message>
        <source>速度 (%1)</source>
        <translation>Speed (%1)</translation>
    </message>
</context>
<context>
    <name>TMediaOptionsDialog</name>
    <message>
        <source>透過オーバーレイを出力</source>
        <translation>Export transparent overlay</translation>
    </message>
    <message>
        <source>MP4 で出力</source>
        <translation>Export MP4</translation>
    </message>
    <message>
        <source>1〜240 フレーム／秒（例: 25, 29.97, 30000/1001）</source>
        <translation>1 to 240 frames a second (e.g. 25, 29.97, 30000/1001)</translation>
    </message>
    <message>
        <source>コーデック</source>
        <translation>Codec</translation>
    </message>
    <message>
        <source>画質</source>
        <translation>Quality</translation>
    </message>
    <message>
        <source>フレームレート</source>
        <translation>Frame rate</translation>
    </message>
</context>
<context>
    <name>TMessages</name>
    <message>
        <source>ファイルまたはフォルダがありません</source>
        <translation>No such file or directory</translation>
    </message>
    <message>
        <source>アクセスが拒否されました</source>
        <translation>Permission denied</translation>
    </message>
    <message>
        <source>ディスクの空き容量がありません</source>
        <translation>No space left on device</translation>
    </message>
    <message>
        <source>読み取り専用のファイルシステムです</source>
        <translation>Read-only file system</translation>
    </message>
    <message>
        <source>フォルダです</source>
        <translation>Is a directory</translation>
    </message>
    <message>
        <source>フォルダではありません</source>
        <translation>Not a directory</translation>
    </message>
    <message>
        <source>ファイルが大きすぎます</source>
        <translation>File too large</translation>
    </message>
    <message>
        <source>入出力エラーです</source>
        <translation>Input/output error</translation>
    </message>
    <message>
        <source>メモリを確保できません</source>
        <translation>Cannot allocate memory</translation>
    </message>
    <message>
        <source>操作が許可されていません</source>
        <translation>Operation not permitted</translation>
    </message>
    <message>
        <source>ファイルが既にあります</source>
        <translation>File exists</translation>
    </message>
    <message>
        <source>開いているファイルが多すぎます</source>
        <translation>Too many open files</translation>
    </message>
    <message>
        <source>ファイル名が長すぎます</source>
        <translation>File name too long</translation>
    </message>
    <message>
        <source>引数が正しくありません</source>
        <translation>Invalid argument</translation>
    </message>
    <message>
        <source>ディスクの使用量が上限を超えました</source>
        <translation>Disk quota exceeded</translation>
    </message>
    <message>
        <source>デバイスまたはリソースが使用中です</source>
        <translation>Device or resource busy</translation>
    </message>
    <message>
        <source>ファイルが使用中です</source>
        <translation>Text file busy</translation>
    </message>
    <message>
        <source>シンボリックリンクの階層が多すぎます</source>
        <translation>Too many levels of symbolic links</translation>
    </message>
    <message>
        <source>デバイスまたはアドレスがありません</source>
        <translation>No such device or address</translation>
    </message>
    <message>
        <source>リソースが一時的に使えません</source>
        <translation>Resource temporarily unavailable</translation>
    </message>
    <message>
        <source>エラー %1</source>
        <translation>error %1</translation>
    </message>
    <message>
        <source>入力に不正なデータがあります</source>
        <translation>Invalid data found when processing input</translation>
    </message>
    <message>
        <source>ファイルの終わりです</source>
        <translation>End of file</translation>
    </message>
    <message>
        <source>エンコーダが見つかりません</source>
        <translation>Encoder not found</translation>
    </message>
    <message>
        <source>デコーダが見つかりません</source>
        <translation>Decoder not found</translation>
    </message>
    <message>
        <source>プロトコルが見つかりません</source>
        <translation>Protocol not found</translation>
    </message>
    <message>
        <source>ストリームが見つかりません</source>
        <translation>Stream not found</translation>
    </message>
    <message>
        <source>オプションが見つかりません</source>
        <translation>Option not found</translation>
    </message>
    <message>
        <source>不明なエラーが起きました</source>
        <translation>Unknown error occurred</translation>
    </message>
    <message>
        <source>1 つの走行としてはサンプルが多すぎます（%1、上限 %2）</source>
        <translation>too many samples for one run (%1, at most %2)</translation>
    </message>
    <message>
        <source>ファイルが途中で終わっています（読み込み中に短くなりました）</source>
        <translation>the file ended early (it was shortened while being read)</translation>
    </message>
    <message>
        <source>%1 サンプル分のメモリが足りません</source>
        <translation>not enough memory for %1 samples</translation>
    </message>
    <message>
        <source>メモリが足りません</source>
        <translation>not enough memory</translation>
    </message>
    <message>
        <source>ファイル &quot;%1&quot; を開けません: %2</source>
        <translation>Cannot open file &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>ファイル &quot;%1&quot; を読み込めません: %2</source>
        <translation>Cannot read file &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>通常のファイルではありません</source>
        <translation>not a regular file</translation>
    </message>
    <message>
        <source>GPX、NMEA、RaceChrono CSV、VBOX、FIT、TrackAddict CSV、RaceRender CSV、GoPro の動画、.dtb のどのファイルでもありません（このプログラムが読み込める種類）</source>
        <translation>not a GPX, NMEA, RaceChrono CSV, VBOX, FIT, TrackAddict CSV, RaceRender CSV, GoPro video or .dtb file (the kinds the program reads)</translation>
    </message>
    <message>
        <source>%1。%2のようです</source>
        <translation>%1; it looks like %2</translation>
    </message>
    <message>
        <source>FIT のアクティビティファイル</source>
        <translation>a FIT activity file</translation>
    </message>
    <message>
        <source>Excel のブック</source>
        <translation>an Excel workbook</translation>
    </message>
    <message>
        <source>KMZ の地図</source>
        <translation>a KMZ map</translation>
    </message>
    <message>
        <source>ZIP 圧縮ファイル</source>
        <translation>a ZIP archive</translation>
    </message>
    <message>
        <source>Excel のブック（または他の Office 文書）</source>
        <translation>an Excel workbook (or another Office document)</translation>
    </message>
    <message>
        <source>動画</source>
        <translation>a video</translation>
    </message>
    <message>
        <source>画像</source>
        <translation>a picture</translation>
    </message>
    <message>
        <source>KML（時刻のない地図）</source>
        <translation>KML (a map, without times)</translation>
    </message>
    <message>
        <source>TCX のアクティビティファイル</source>
        <translation>a TCX activity file</translation>
    </message>
    <message>
        <source>ファイルではありません</source>
        <translation>not a file</translation>
    </message>
    <message>
        <source>記録ファイルとしては大きすぎます（%1 MB、上限 %2 MB）</source>
        <translation>too large for a session file (%1 MB, at most %2 MB)</translation>
    </message>
    <message>
        <source>読み込むためのメモリが足りません</source>
        <translation>not enough memory to read it</translation>
    </message>
    <message>
        <source>時刻と位置の使える点が 1 つしかないため、走行の時間を計れません</source>
        <translation>only one point with a usable time and position: no run can be timed</translation>
    </message>
    <message>
        <source>%1 点すべてが同じ時刻のため、走行の時間を計れません</source>
        <translation>all %1 points carry one time: no run can be timed from them</translation>
    </message>
    <message>
        <source>%2 点のうち %1 点が直前と同じ時刻のため、このファイルの時刻では走行の時間を計れません</source>
        <translation>%1 of %2 points repeat the time before them: the file&apos;s times cannot time a run</translation>
    </message>
    <message>
        <source>読めるデータ行がありません（%1 行を除外、最初は %2 行目）</source>
        <translation>no readable data row (%1 dropped, the first at line %2)</translation>
    </message>
    <message>
        <source>データ行がありません</source>
        <translation>no data rows</translation>
    </message>
    <message>
        <source>時刻と位置の使えるサンプルがありません</source>
        <translation>no sample with a usable time and position</translation>
    </message>
    <message>
        <source>%1 行目: %2</source>
        <translation>line %1: %2</translation>
    </message>
    <message>
        <source>列に位置または時刻がありません（Time、Latitude、Longitude）</source>
        <translation>the columns lack position or time (Time, Latitude, Longitude)</translation>
    </message>
    <message>
        <source>Time、Latitude、Longitude の見出し行がありません</source>
        <translation>no header row with Time, Latitude and Longitude</translation>
    </message>
    <message>
        <source>timestamp で始まる見出し行がありません</source>
        <translation>no header row beginning with timestamp</translation>
    </message>
    <message>
        <source>列に位置または時刻がありません（timestamp、latitude、longitude）</source>
        <translation>the columns lack position or time (timestamp, latitude, longitude)</translation>
    </message>
    <message>
        <source>列名に time、lat、long のどれかがありません</source>
        <translation>the column names lack time, lat or long</translation>
    </message>
    <message>
        <source>列名より前にデータがあります</source>
        <translation>data before the column names</translation>
    </message>
    <message>
        <source>[column names] の節がありません</source>
        <translation>no [column names] section</translation>
    </message>
    <message>
        <source>文が予期しない文字で終わっています（%1 文を除外）</source>
        <translation>sentence ends in unexpected characters (%1 sentences dropped)</translation>
    </message>
    <message>
        <source>チェックサムの正しい文がありません（%1 文を除外、最初は %2 行目）</source>
        <translation>no sentence with a valid checksum (%1 dropped, the first at line %2)</translation>
    </message>
    <message>
        <source>有効な測位がありません（無効な測位 %1 個）</source>
        <translation>no valid fix (%1 void fixes)</translation>
    </message>
    <message>
        <source>RMC または GGA の文がありません</source>
        <translation>no RMC or GGA sentence</translation>
    </message>
    <message>
        <source>ファイルがエンティティを宣言しています（エンティティは読み込みません）</source>
        <translation>the file declares entities, which are not read</translation>
    </message>
    <message>
        <source>トラックポイントがありません</source>
        <translation>no track points</translation>
    </message>
    <message>
        <source>時刻のあるトラックポイントがありません（時刻のない点 %1 個）</source>
        <translation>no track point with a time (%1 points without a time)</translation>
    </message>
    <message>
        <source>位置と時刻のあるトラックポイントがありません（%1 点、最初の不正な点は %2 行目で終わります）</source>
        <translation>no track point with a position and a time (%1 points, the first bad one ends at line %2)</translation>
    </message>
    <message>
        <source>構文エラー</source>
        <translation>syntax error</translation>
    </message>
    <message>
        <source>要素がありません</source>
        <translation>no element found</translation>
    </message>
    <message>
        <source>整形式ではありません（不正なトークン）</source>
        <translation>not well-formed (invalid token)</translation>
    </message>
    <message>
        <source>閉じていないトークンがあります</source>
        <translation>unclosed token</translation>
    </message>
    <message>
        <source>文字が途中で切れています</source>
        <translation>partial character</translation>
    </message>
    <message>
        <source>タグが対応していません</source>
        <translation>mismatched tag</translation>
    </message>
    <message>
        <source>属性が重複しています</source>
        <translation>duplicate attribute</translation>
    </message>
    <message>
        <source>文書要素の後に余分なデータがあります</source>
        <translation>junk after document element</translation>
    </message>
    <message>
        <source>定義されていないエンティティです</source>
        <translation>undefined entity</translation>
    </message>
    <message>
        <source>不明な文字コードです</source>
        <translation>unknown encoding</translation>
    </message>
    <message>
        <source>XML 宣言で指定された文字コードが正しくありません</source>
        <translation>encoding specified in XML declaration is incorrect</translation>
    </message>
    <message>
        <source>閉じていない CDATA セクションがあります</source>
        <translation>unclosed CDATA section</translation>
    </message>
    <message>
        <source>不正な文字番号を参照しています</source>
        <translation>reference to invalid character number</translation>
    </message>
    <message>
        <source>XML 宣言またはテキスト宣言がエンティティの先頭にありません</source>
        <translation>XML or text declaration not at start of entity</translation>
    </message>
    <message>
        <source>XML 宣言が整形式ではありません</source>
        <translation>XML declaration not well-formed</translation>
    </message>
    <message>
        <source>宣言されていない接頭辞です</source>
        <translation>unbound prefix</translation>
    </message>
    <message>
        <source>公開識別子に不正な文字があります</source>
        <translation>illegal character(s) in public id</translation>
    </message>
    <message>
        <source>FIT ファイルではありません（FIT のヘッダがありません）</source>
        <translation>not a FIT file (no FIT header)</translation>
    </message>
    <message>
        <source>ヘッダの途中で切れています</source>
        <translation>cut short in its header</translation>
    </message>
    <message>
        <source>ヘッダが示す %2 バイトのうち %1 バイト目で切れています</source>
        <translation>cut short at byte %1 of the %2 its header gives</translation>
    </message>
    <message>
        <source>%2 バイト目: %1</source>
        <translation>%1 at byte %2</translation>
    </message>
    <message>
        <source>定義が途中で切れています</source>
        <translation>a definition cut short</translation>
    </message>
    <message>
        <source>不明なバイト順です</source>
        <translation>an unknown byte order</translation>
    </message>
    <message>
        <source>定義のないメッセージがあります</source>
        <translation>a message without a definition</translation>
    </message>
    <message>
        <source>メッセージが途中で切れています</source>
        <translation>a message cut short</translation>
    </message>
    <message>
        <source>時刻と位置のあるレコードがありません</source>
        <translation>no record with a time and a position</translation>
    </message>
    <message>
        <source>周回 %1 はありません（周回は %2 から %3）</source>
        <translation>no lap %1 (laps %2 to %3)</translation>
    </message>
    <message>
        <source>%1 周を選び、%2 周を読み込みました: 同時に表示できる走行は %3 つまでです</source>
        <translation>%1 laps chosen, %2 fitted: at most %3 runs can be shown at once</translation>
    </message>
    <message>
        <source>周回を走行にできませんでした</source>
        <translation>the lap could not be made a run</translation>
    </message>
    <message>
        <source>%1: %2、%3 点（%4 Hz）%5。修正: %6</source>
        <translation>%1: %2, %3 points at %4 Hz%5; repaired: %6</translation>
    </message>
    <message>
        <source>、スタート/フィニッシュラインがないため全体を読み込みました</source>
        <translation>, no start/finish line: loaded whole</translation>
    </message>
    <message>
        <source>、%1では周回がないため全体を読み込みました</source>
        <translation>, no lap at %1: loaded whole</translation>
    </message>
    <message>
        <source>、%2で %1 周だけ、ベスト L%3 %4</source>
        <translation>, %1 lap by %2, best L%3 %4</translation>
    </message>
    <message>
        <source>、%2で %1 周、ベスト L%3 %4</source>
        <translation>, %1 laps by %2, best L%3 %4</translation>
    </message>
    <message>
        <source>ファイルの周回番号</source>
        <translation>the file&apos;s lap numbers</translation>
    </message>
    <message>
        <source>ファイルのスタートライン</source>
        <translation>the file&apos;s start line</translation>
    </message>
    <message>
        <source>指定のライン</source>
        <translation>the given gate</translation>
    </message>
    <message>
        <source>走行1のスタートライン</source>
        <translation>the start line of the first run</translation>
    </message>
    <message>
        <source>ラインなし</source>
        <translation>no gate</translation>
    </message>
    <message>
        <source>%1（軌跡がラインを 1 回しか通りません）</source>
        <translation>%1 (the track crosses the gate only once)</translation>
    </message>
    <message>
        <source>壊れた FIT ファイルのようです（ヘッダが壊れています）</source>
        <translation>it looks like a broken FIT file (its header is damaged)</translation>
    </message>
    <message>
        <source>ファイルが空です</source>
        <translation>the file is empty</translation>
    </message>
    <message>
        <source>%1。ファイルが空です</source>
        <translation>%1; the file is empty</translation>
    </message>
    <message>
        <source>時刻と位置の使える %1 点（ファイルには %2 点）がすべて同じ時刻のため、走行の時間を計れません</source>
        <translation>the %1 points with a usable time and position (of %2 in the file) carry one time: no run can be timed from them</translation>
    </message>
    <message>
        <source>%1（軌跡はラインから %2 km の所を通ります）</source>
        <translation>%1 (the track passes %2 km from the gate)</translation>
    </message>
    <message>
        <source>%1（%2 周はファイル自体のラップタイムで計時）</source>
        <translation>%1 (%2 laps timed by the file&apos;s own lap times)</translation>
    </message>
    <message>
        <source>%1（周回の変わり目 %2 か所でファイルのスタートラインの通過が見つからないため、新しい周回の最初の点で区切りました）</source>
        <translation>%1 (%2 lap changes without a crossing of the file&apos;s start line: cut at the first point of the new lap)</translation>
    </message>
    <message>
        <source>%1（ライン通過の間の %2 区間は時計が飛んでいるため周回にしません）</source>
        <translation>%1 (%2 stretches between crossings span a jump of the clock: not laps)</translation>
    </message>
    <message>
        <source>%1（軌跡はラインから %2 m の所を通ります）</source>
        <translation>%1 (the track passes %2 m from the gate)</translation>
    </message>
    <message>
        <source>%1（軌跡はラインから %2 m の所を進行方向 %3 で通ります。ラインの向きは %4）</source>
        <translation>%1 (the track passes %2 m from the gate, heading %3 against the gate&apos;s %4)</translation>
    </message>
    <message>
        <source>%1（軌跡はラインから %2 m の所を進行方向 %3 で通ります。ラインの向きは %4: 逆向き？）</source>
        <translation>%1 (the track passes %2 m from the gate, heading %3 against the gate&apos;s %4: reversed?)</translation>
    </message>
    <message>
        <source>%1（ファイルの周回番号が重複するため、記録の順に番号を付けました）</source>
        <translation>%1 (the file&apos;s lap numbers repeat: laps numbered in session order)</translation>
    </message>
    <message>
        <source>%1。ファイル自体の周回を使い、指定のラインは使いませんでした</source>
        <translation>%1; the file&apos;s own laps were used and the given gate ignored</translation>
    </message>
    <message>
        <source>重複した時刻 %1 個をずらしました</source>
        <translation>%1 duplicate times spread</translation>
    </message>
    <message>
        <source>不正な文 %1 個を除外</source>
        <translation>%1 bad sentences dropped</translation>
    </message>
    <message>
        <source>予期しない文字で終わる文 %1 個を除外</source>
        <translation>%1 sentences ending in unexpected characters dropped</translation>
    </message>
    <message>
        <source>重複した行 %1 個を除外</source>
        <translation>%1 duplicate rows dropped</translation>
    </message>
    <message>
        <source>無効な測位 %1 個を除外</source>
        <translation>%1 void fixes dropped</translation>
    </message>
    <message>
        <source>読めない点 %1 個を除外</source>
        <translation>%1 unreadable points dropped</translation>
    </message>
    <message>
        <source>時刻のない点 %1 個を除外</source>
        <translation>%1 points without a time dropped</translation>
    </message>
    <message>
        <source>時刻の順でない点 %1 個を除外</source>
        <translation>%1 points out of time order dropped</translation>
    </message>
    <message>
        <source>軌跡から大きく外れた点 %1 個を除外</source>
        <translation>%1 points jumping far off the track dropped</translation>
    </message>
    <message>
        <source>上限を超えた点 %1 個を除外</source>
        <translation>%1 points beyond the limit dropped</translation>
    </message>
    <message>
        <source>破損したテレメトリで失われた点 %1 個</source>
        <translation>%1 points lost in damaged telemetry</translation>
    </message>
    <message>
        <source>チェックサムが誤っていますが、そのまま読み込みました</source>
        <translation>checksum wrong: read all the same</translation>
    </message>
    <message>
        <source>異常の手前まで読み込みました（%1）</source>
        <translation>read up to a fault (%1)</translation>
    </message>
    <message>
        <source>なし</source>
        <translation>nothing</translation>
    </message>
    <message>
        <source>%1。チャプター %2</source>
        <translation>%1; chapters %2</translation>
    </message>
    <message>
        <source>走行1に GPS の時刻がありません（.dtb の走行）</source>
        <translation>the first run has no GPS time (a .dtb run)</translation>
    </message>
    <message>
        <source>カメラの GPS の時刻では走行の位置を決められません</source>
        <translation>the camera&apos;s GPS times cannot place the runs</translation>
    </message>
    <message>
        <source>カメラの GPS</source>
        <translation>camera GPS</translation>
    </message>
    <message>
        <source>時計</source>
        <translation>clocks</translation>
    </message>
    <message>
        <source>時計 + 速度の照合 %1</source>
        <translation>clocks + speed match %1</translation>
    </message>
    <message>
        <source>走行とカメラの速度が合わないため、時計だけで同期しました</source>
        <translation>the speeds of the runs and the camera do not match: the clocks alone give the sync</translation>
    </message>
    <message>
        <source>走行とカメラの速度が合わない（%1）ため、時計だけで同期しました</source>
        <translation>the speeds of the runs and the camera do not match (%1): the clocks alone give the sync</translation>
    </message>
    <message>
        <source>同期: %1 秒（%2）</source>
        <translation>sync: %1 s (%2)</translation>
    </message>
    <message>
        <source>このプログラムで読める動画ファイルではありません（%1）</source>
        <translation>not a video file this program can read (%1)</translation>
    </message>
    <message>
        <source>映像のストリームがありません</source>
        <translation>holds no video stream</translation>
    </message>
    <message>
        <source>テレメトリを読み込めません（%1）</source>
        <translation>cannot read the telemetry (%1)</translation>
    </message>
    <message>
        <source>記録のチャプター %1 がありません（%2 はあります）</source>
        <translation>chapter %1 of the recording is missing (%2 is there)</translation>
    </message>
    <message>
        <source>動画に GPS がありません（テレメトリに GPS のストリームがありません）</source>
        <translation>the video holds no GPS (its telemetry has no GPS stream)</translation>
    </message>
    <message>
        <source>動画に GPS がありません（テレメトリのトラックがありません）</source>
        <translation>the video holds no GPS (no telemetry track)</translation>
    </message>
    <message>
        <source>この動画ではカメラの GPS が一度も測位できていません</source>
        <translation>the camera&apos;s GPS never got a fix in this video</translation>
    </message>
    <message>
        <source>動画ではありません（通常のファイルではありません）</source>
        <translation>not a video (not a regular file)</translation>
    </message>
    <message>
        <source>ファイルがありません</source>
        <translation>no such file</translation>
    </message>
    <message>
        <source>ストリームを読み込めません（%1）</source>
        <translation>cannot read the streams (%1)</translation>
    </message>
    <message>
        <source>デコードできる映像のストリームがありません</source>
        <translation>holds no video stream that can be decoded</translation>
    </message>
    <message>
        <source>動画ではありません（静止画です）</source>
        <translation>not a video (it holds a still picture)</translation>
    </message>
    <message>
        <source>動画にコマの大きさがありません</source>
        <translation>the video has no picture size</translation>
    </message>
    <message>
        <source>映像のデコーダを開けません（%1）</source>
        <translation>cannot open the video decoder (%1)</translation>
    </message>
    <message>
        <source>車載映像のファイルがありません</source>
        <translation>no camera file</translation>
    </message>
    <message>
        <source>音声が最初のチャプター（%1）と異なります</source>
        <translation>its sound differs from that of the first chapter (%1)</translation>
    </message>
    <message>
        <source>シークできません（%1）</source>
        <translation>cannot seek (%1)</translation>
    </message>
    <message>
        <source>動画のコマに大きさがありません</source>
        <translation>a picture of the video has no size</translation>
    </message>
    <message>
        <source>メモリ不足です</source>
        <translation>out of memory</translation>
    </message>
    <message>
        <source>画素の形式 %1 を変換できません</source>
        <translation>the picture format %1 cannot be converted</translation>
    </message>
    <message>
        <source>映像をデコードできません（%1）</source>
        <translation>cannot decode the video (%1)</translation>
    </message>
    <message>
        <source>これ以上読み込めません（%1）</source>
        <translation>cannot be read any further (%1)</translation>
    </message>
    <message>
        <source>動画には %1 度の回転が指定されていますが、回転は 90 度単位だけのため、記録された向きのまま表示します</source>
        <translation>the video is tagged to turn by %1 degrees; only quarter turns are made, so it is shown as stored</translation>
    </message>
    <message>
        <source>MP4 ファイルを用意できません</source>
        <translation>cannot set up an MP4 file</translation>
    </message>
    <message>
        <source>エンコーダ %1 がありません</source>
        <translation>the encoder %1 is missing</translation>
    </message>
    <message>
        <source>エンコーダ %1 を開けません</source>
        <translation>cannot open the encoder %1</translation>
    </message>
    <message>
        <source>映像のストリームを追加できません</source>
        <translation>cannot add the video stream</translation>
    </message>
    <message>
        <source>音声のストリームを追加できません</source>
        <translation>cannot add the audio stream</translation>
    </message>
    <message>
        <source>音声（%1）を AAC に変換できません</source>
        <translation>the sound (%1) cannot be converted to AAC</translation>
    </message>
    <message>
        <source>音声のデコーダを開けません</source>
        <translation>cannot open the sound&apos;s decoder</translation>
    </message>
    <message>
        <source>AAC エンコーダを開けません</source>
        <translation>cannot open the AAC encoder</translation>
    </message>
    <message>
        <source>作成できません</source>
        <translation>cannot be created</translation>
    </message>
    <message>
        <source>ファイルのヘッダを書き込めません</source>
        <translation>cannot write the file&apos;s header</translation>
    </message>
    <message>
        <source>出力は閉じられています</source>
        <translation>the output is closed</translation>
    </message>
    <message>
        <source>映像のエンコーダが失敗しました</source>
        <translation>the video encoder failed</translation>
    </message>
    <message>
        <source>映像を書き込めません</source>
        <translation>cannot write the video</translation>
    </message>
    <message>
        <source>AAC エンコーダが失敗しました</source>
        <translation>the AAC encoder failed</translation>
    </message>
    <message>
        <source>音声を書き込めません</source>
        <translation>cannot write the sound</translation>
    </message>
    <message>
        <source>音声をデコードできません</source>
        <translation>cannot decode the sound</translation>
    </message>
    <message>
        <source>音声を変換できません</source>
        <translation>cannot convert the sound</translation>
    </message>
    <message>
        <source>何も書き込まれませんでした</source>
        <translation>nothing was written</translation>
    </message>
    <message>
        <source>書き込むコマがありません</source>
        <translation>no picture to write</translation>
    </message>
    <message>
        <source>ファイルを完成できません</source>
        <translation>cannot complete the file</translation>
    </message>
    <message>
        <source>所定の場所に置けません: %1</source>
        <translation>cannot be put in place: %1</translation>
    </message>
    <message>
        <source>コマの大きさを変えられません</source>
        <translation>cannot scale its pictures</translation>
    </message>
    <message>
        <source>表示する走行がありません</source>
        <translation>no runs to show</translation>
    </message>
    <message>
        <source>車載映像（%1 本）が走行（%2 本）より多くあります</source>
        <translation>more camera videos (%1) than runs (%2)</translation>
    </message>
    <message>
        <source>走行1（基準）には車載映像が必要です</source>
        <translation>the first run (the reference) needs a camera video</translation>
    </message>
    <message>
        <source>画面の大きさは幅 %1〜%2、高さ %3〜%4 の偶数にしてください</source>
        <translation>the picture size must be both even, %1 to %2 by %3 to %4</translation>
    </message>
    <message>
        <source>車載映像は %1 本までです</source>
        <translation>at most %1 camera videos</translation>
    </message>
    <message>
        <source>この走行（%1 秒から %2 秒間）が車載映像（0〜%3 秒）の範囲の外にあります。同期を確かめてください</source>
        <translation>the run (from %1 s for %2 s) lies entirely outside the camera video (0 to %3 s); check --sync</translation>
    </message>
    <message>
        <source>走行が長すぎて 1 本の動画にできません</source>
        <translation>the runs are too long for one video</translation>
    </message>
    <message>
        <source>車載映像に重ねる走行がありません</source>
        <translation>no runs to lay over the camera video</translation>
    </message>
    <message>
        <source>走行（%1 秒から %2 秒間）が車載映像（0〜%3 秒）の範囲の外にあります。同期を確かめてください</source>
        <translation>the runs (from %1 s for %2 s) lie entirely outside the camera video (0 to %3 s); check --sync</translation>
    </message>
    <message>
        <source>車載映像にコマがありません</source>
        <translation>the camera video holds no pictures</translation>
    </message>
    <message>
        <source>走行の範囲の車載映像にコマがありません</source>
        <translation>the camera video holds no pictures in the span of the runs</translation>
    </message>
    <message>
        <source>車載映像が %2 秒のうち %1 秒で終わっています（読み込み中に切り詰められたか削除されました）</source>
        <translation>the camera video ends early, at %1 s of %2 s (cut short or removed while it was read)</translation>
    </message>
    <message>
        <source>車載映像が %1 秒で終わります。走行%2は %3 秒まで続くため、その枠は最後のコマのままになります</source>
        <translation>the camera video ends at %1 s; run %2 goes on to %3 s, its pane holding its last picture</translation>
    </message>
    <message>
        <source>このピクセル形式には対応していません</source>
        <translation>Pixelformat not supported</translation>
    </message>
    <message>
        <source>%1 の圧縮形式がありません</source>
        <translation>No compressor for %1 available</translation>
    </message>
    <message>
        <source>%1 はこのような以前のビデオの分割ファイルではないため、そのまま残し、ビデオは書き出しませんでした</source>
        <translation>%1 is not a part of an earlier video like this one: it was left as it was, and the video was not written</translation>
    </message>
    <message>
        <source>AVI ビデオファイルを作成できませんでした: %1</source>
        <translation>Failed to create AVI video file: %1</translation>
    </message>
    <message>
        <source>フレームを追加できませんでした: %1</source>
        <translation>Failed to add Frame: %1</translation>
    </message>
    <message>
        <source>AVI ビデオファイルを完成できませんでした: %1</source>
        <translation>Failed to complete AVI video file: %1</translation>
    </message>
    <message>
        <source>%1 を削除できませんでした。ファイルが使用中かもしれません。フォルダを開いている場合は閉じてください</source>
        <translation>Could not delete %1 file might be in use. Try to close the folder if it&apos;s open in Explorer</translation>
    </message>
    <message>
        <source>AVI ビデオファイル %1 を作成できませんでした: %2</source>
        <translation>Failed to create AVI video file %1: %2</translation>
    </message>
    <message>
        <source>AVI ビデオストリームを作成できませんでした</source>
        <translation>Failed to create AVI video stream</translation>
    </message>
    <message>
        <source>圧縮ストリームを作成できませんでした</source>
        <translation>Failed to create compressed stream</translation>
    </message>
    <message>
        <source>AVI ストリームの形式を設定できませんでした</source>
        <translation>Failed to set AVI stream format</translation>
    </message>
    <message>
        <source>ビットマップの情報を取得できませんでした</source>
        <translation>Failed to retrieve bitmap info</translation>
    </message>
    <message>
        <source>フレームを追加できませんでした。エラー: %1（%2）</source>
        <translation>Failed to add Frame. Err: %1 (%2)</translation>
    </message>
    <message>
        <source>AVI ビデオファイル %1 を完成できませんでした。エラー: %2（%3）</source>
        <translation>Failed to complete AVI video file %1. Err: %2 (%3)</translation>
    </message>
    <message>
        <source>ビデオの形式はファイルの拡張子で決まります: .avi（圧縮形式の一覧）、.mp4（H.264 または HEVC）、.mov（透過: QuickTime Animation、ProRes 4444 または PNG）、.webm（透過 VP9）</source>
        <translation>the video format follows the file&apos;s extension: .avi (the compressor list), .mp4 (H.264 or HEVC), .mov (transparent: QuickTime Animation, ProRes 4444 or PNG) or .webm (transparent VP9)</translation>
    </message>
    <message>
        <source>%1 は %2 ファイルには書き込めません（%3）</source>
        <translation>%1 is not written into %2 files (%3)</translation>
    </message>
    <message>
        <source>%1 x %2 ピクセルのフレームは書き込めません</source>
        <translation>a frame of %1 x %2 pixels cannot be written</translation>
    </message>
    <message>
        <source>%1 エンコーダがインストールされていません（FFmpeg の libavcodec）</source>
        <translation>The %1 encoder is not installed (FFmpeg&apos;s libavcodec)</translation>
    </message>
    <message>
        <source>ビデオファイル %1 を作成できませんでした: %2</source>
        <translation>Failed to create video file %1: %2</translation>
    </message>
    <message>
        <source>%1 のビデオストリームを作成できませんでした</source>
        <translation>Failed to create the video stream of %1</translation>
    </message>
    <message>
        <source>%1 エンコーダを開けませんでした: %2</source>
        <translation>Failed to open the %1 encoder: %2</translation>
    </message>
    <message>
        <source>ビデオストリームの形式を設定できませんでした: %1</source>
        <translation>Failed to set the video stream format: %1</translation>
    </message>
    <message>
        <source>%1 のヘッダを書き込めませんでした: %2</source>
        <translation>Failed to write the header of %1: %2</translation>
    </message>
    <message>
        <source>%1 のピクセル変換を用意できませんでした</source>
        <translation>Failed to set up the pixel conversion for %1</translation>
    </message>
    <message>
        <source>%1 のフレームのためのメモリが足りません</source>
        <translation>Out of memory for the frames of %1</translation>
    </message>
    <message>
        <source>%2 のフレーム %1 は %3 x %4 ピクセルですが、ビデオは %5 x %6 です</source>
        <translation>Frame %1 of %2 is %3 x %4 pixels; the video is %5 x %6</translation>
    </message>
    <message>
        <source>%1 のフレーム %2 の後にフレームを追加できませんでした: %3</source>
        <translation>Failed to add a frame to %1 after frame %2: %3</translation>
    </message>
    <message>
        <source>%1 を完成できませんでした: %2</source>
        <translation>Failed to complete %1: %2</translation>
    </message>
    <message>
        <source>それはフォルダです</source>
        <translation>it is a folder</translation>
    </message>
    <message>
        <source>それは通常のファイルではありません</source>
        <translation>it is not a regular file</translation>
    </message>
    <message>
        <source>%1 を置き換えられませんでした: %2</source>
        <translation>Could not replace %1: %2</translation>
    </message>
    <message>
        <source>%1 を完成できません: %2</source>
        <translation>Cannot complete %1: %2</translation>
    </message>
    <message>
        <source>以前のビデオの分割ファイル %1 を削除できませんでした: %2</source>
        <translation>Could not remove %1, a part of an earlier video: %2</translation>
    </message>
    <message>
        <source>%1 x %2 ピクセルのフレームは書き込めません: 幅と高さは 2 以上の偶数にしてください</source>
        <translation>Cannot write a frame of %1 x %2 pixels: width and height must be even and at least 2</translation>
    </message>
    <message>
        <source>%1 x %2 ピクセルのフレームは書き込めません: AVI ファイルには大きすぎます</source>
        <translation>Cannot write a frame of %1 x %2 pixels: too large for an AVI file</translation>
    </message>
    <message>
        <source>%1 のチャンクの索引を確保できません</source>
        <translation>Cannot allocate the chunk index of %1</translation>
    </message>
    <message>
        <source>%1 のフレームバッファを確保できません</source>
        <translation>Cannot allocate the frame buffer of %1</translation>
    </message>
    <message>
        <source>%1 を置き換えられません: %2</source>
        <translation>Cannot replace %1: %2</translation>
    </message>
    <message>
        <source>%1 を作成できません: %2</source>
        <translation>Cannot create %1: %2</translation>
    </message>
    <message>
        <source>%1 のヘッダを書き込めません: %2</source>
        <translation>Cannot write the headers of %1: %2</translation>
    </message>
    <message>
        <source>%1 x %2 ピクセルのフレームを %4 x %5 の %3 に追加できません</source>
        <translation>Cannot add a frame of %1 x %2 pixels to %3 of %4 x %5</translation>
    </message>
    <message>
        <source>%1 にフレームを追加できません: チャンクの索引がいっぱいです: %2</source>
        <translation>Cannot add a frame to %1: the chunk index is full: %2</translation>
    </message>
    <message>
        <source>%1 にフレームを書き込めません: %2</source>
        <translation>Cannot write a frame to %1: %2</translation>
    </message>
    <message>
        <source>%1 の索引を書き込めません: %2</source>
        <translation>Cannot write the index of %1: %2</translation>
    </message>
    <message>
        <source>%1 のヘッダを完成できません: %2</source>
        <translation>Cannot complete the headers of %1: %2</translation>
    </message>
    <message>
        <source>%1（%2）</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>。</source>
        <translation>; </translation>
    </message>
    <message>
        <source>不明なエラー %1</source>
        <translation>Unknown error %1</translation>
    </message>
    <message>
        <source>ビットマップのヘッダとピクセルを取得できませんでした。エラー: %1</source>
        <translation>Failed to retrieve bitmap header and pixels. Err: %1</translation>
    </message>
    <message>
        <source>WavFileName には拡張子 .wav のファイルを指定してください</source>
        <translation>WavFileName must name a file with the .wav extension</translation>
    </message>
    <message>
        <source>ビデオが初期化されていません。</source>
        <translation>Video must be initialized.</translation>
    </message>
    <message>
        <source>ビデオが完了していません</source>
        <translation>Video must be finalized</translation>
    </message>
    <message>
        <source>フレームを書き込む前にビデオを開いてください</source>
        <translation>The video must be opened before frames are written</translation>
    </message>
</context>
<context>
    <name>TOutputChoice</name>
    <message>
        <source>透過 MOV (*.mov);;透過 WebM (*.webm)</source>
        <translation>Transparent MOV (*.mov);;Transparent WebM (*.webm)</translation>
    </message>
    <message>
        <source>最高画質</source>
        <translation>Highest quality</translation>
    </message>
    <message>
        <source>高画質</source>
        <translation>High quality</translation>
    </message>
    <message>
        <source>標準画質</source>
        <translation>Standard quality</translation>
    </message>
    <message>
        <source>低画質</source>
        <translation>Low quality</translation>
    </message>
    <message>
        <source>最低画質</source>
        <translation>Lowest quality</translation>
    </message>
</context>
<context>
    <name>TOutputController</name>
    <message>
        <source>MP4 で出力…</source>
        <translation>Export MP4…</translation>
    </message>
    <message>
        <source>透過オーバーレイを出力…</source>
        <translation>Export transparent overlay…</translation>
    </message>
</context>
<context>
    <name>TPlaybackController</name>
    <message>
        <source>再生／一時停止</source>
        <translation>Play / pause</translation>
    </message>
    <message>
        <source>再生位置</source>
        <translation>Playback position</translation>
    </message>
    <message>
        <source>1コマ戻る</source>
        <translation>One frame back</translation>
    </message>
    <message>
        <source>1コマ進む</source>
        <translation>One frame forward</translation>
    </message>
    <message>
        <source>先頭へ</source>
        <translation>To the start</translation>
    </message>
    <message>
        <source>末尾へ</source>
        <translation>To the end</translation>
    </message>
    <message>
        <source>区間差を表示</source>
        <translation>Show the gaps</translation>
    </message>
</context>
<context>
    <name>TProgressController</name>
    <message>
        <source>出力の進み具合と残り時間</source>
        <translation>Progress of the export and the time left</translation>
    </message>
    <message>
        <source>出力を中止（書きかけのファイルは残しません）</source>
        <translation>Stop the export (the unfinished file is removed)</translation>
    </message>
    <message>
        <source>残り時間を計算中</source>
        <translation>working out the time left</translation>
    </message>
    <message>
        <source>残り %1:%2</source>
        <translation>%1:%2 left</translation>
    </message>
</context>
<context>
    <name>TSectorTableWindow</name>
    <message>
        <source>区間タイム表</source>
        <translation>Sector times</translation>
    </message>
    <message>
        <source>ラップ</source>
        <translation>Lap</translation>
    </message>
    <message>
        <source>S%1</source>
        <translation>S%1</translation>
    </message>
    <message>
        <source>理論ベストとの差</source>
        <translation>Loss to the theoretical best</translation>
    </message>
    <message>
        <source>この区間のベスト</source>
        <translation>Best of this sector</translation>
    </message>
    <message>
        <source>理論ベスト</source>
        <translation>Theoretical best</translation>
    </message>
</context>
<context>
    <name>TSessionsController</name>
    <message>
        <source>全体</source>
        <translation>Whole</translation>
    </message>
    <message>
        <source>他のロガーの記録を読み込む…</source>
        <translation>Load another logger&apos;s session…</translation>
    </message>
    <message>
        <source>スタート/フィニッシュラインを設定（走行1の軌跡をクリック）</source>
        <translation>Set the start/finish line (click run 1&apos;s trace)</translation>
    </message>
    <message>
        <source>%1: the lap could not be loaded</source>
        <translation>%1: the lap could not be loaded</translation>
    </message>
    <message>
        <source>走行データを読み込んでから、走行1の軌跡をクリックしてください。</source>
        <translation>Load a run first, then click run 1's trace.</translation>
    </message>
    <message>
        <source>スタート/フィニッシュラインの位置で走行1の軌跡をクリックしてください</source>
        <translation>Click run 1&apos;s trace where the start/finish line is</translation>
    </message>
    <message>
        <source>スタート/フィニッシュライン: %1, %2 進行方向 %3°</source>
        <translation>Start/finish line: %1, %2 heading %3°</translation>
    </message>
</context>
<context>
    <name>TSideBySideController</name>
    <message>
        <source>車載映像を並べて比較…</source>
        <translation>Compare onboard videos side by side…</translation>
    </message>
    <message>
        <source>車載映像を並べています… %1</source>
        <translation>Placing the onboard videos side by side… %1</translation>
    </message>
    <message>
        <source>並べて比較するには、走行データを2つ以上読み込んでください。</source>
        <translation>Load two or more runs to compare them side by side.</translation>
    </message>
    <message>
        <source>車載映像を並べました（%1 コマ）</source>
        <translation>Onboard videos placed side by side (%1 frames)</translation>
    </message>
</context>
<context>
    <name>TSideBySideDialog</name>
    <message>
        <source>車載映像を並べて比較</source>
        <translation>Compare onboard videos side by side</translation>
    </message>
    <message>
        <source>走行</source>
        <translation>Run</translation>
    </message>
    <message>
        <source>車載映像</source>
        <translation>Onboard video</translation>
    </message>
    <message>
        <source>同期（秒）</source>
        <translation>Sync (s)</translation>
    </message>
    <message>
        <source>なし</source>
        <translation>None</translation>
    </message>
    <message>
        <source>映像…</source>
        <translation>Video…</translation>
    </message>
    <message>
        <source>外す</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>同期…</source>
        <translation>Sync…</translation>
    </message>
    <message>
        <source>揃え方</source>
        <translation>Align by</translation>
    </message>
    <message>
        <source>時間（各ラップのスタートから）</source>
        <translation>Time (each lap from its start)</translation>
    </message>
    <message>
        <source>場所（基準の走行と同じ地点）</source>
        <translation>Place (where the reference run is)</translation>
    </message>
    <message>
        <source>大きさ</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>出力…</source>
        <translation>Export…</translation>
    </message>
    <message>
        <source>自動（%1）</source>
        <translation>Automatic (%1)</translation>
    </message>
    <message>
        <source>同期を合わせてください</source>
        <translation>Set the sync</translation>
    </message>
    <message>
        <source>同期ダイアログで設定</source>
        <translation>Set in the sync dialog</translation>
    </message>
    <message>
        <source>音声とコマ数は基準の走行（%1）の映像から取ります。</source>
        <translation>The sound and the frame rate come from the reference run&apos;s (%1) video.</translation>
    </message>
    <message>
        <source>基準の走行（1番目）を含め、2〜4本の車載映像を選んでください。</source>
        <translation>Choose two to four onboard videos, the reference run&apos;s (the first) among them.</translation>
    </message>
</context>
<context>
    <name>TSyncDialog</name>
    <message>
        <source>右下</source>
        <translation>Bottom right</translation>
    </message>
    <message>
        <source>左下</source>
        <translation>Bottom left</translation>
    </message>
    <message>
        <source>右上</source>
        <translation>Top right</translation>
    </message>
    <message>
        <source>左上</source>
        <translation>Top left</translation>
    </message>
    <message>
        <source>全面（背景透過）</source>
        <translation>Full picture (transparent background)</translation>
    </message>
    <message>
        <source>車載映像との同期</source>
        <translation>Sync with the camera video</translation>
    </message>
    <message>
        <source> 秒</source>
        <translation> s</translation>
    </message>
    <message>
        <source>走行の 0 秒に当たる車載映像の時刻</source>
        <translation>The camera time of the runs&apos; 0 s</translation>
    </message>
    <message>
        <source>この瞬間をスタートに合わせる</source>
        <translation>Make this moment the start</translation>
    </message>
    <message>
        <source>同期:</source>
        <translation>Sync:</translation>
    </message>
    <message>
        <source> 時間</source>
        <translation> h</translation>
    </message>
    <message>
        <source>カメラの時計:</source>
        <translation>Camera clock:</translation>
    </message>
    <message>
        <source>位置:</source>
        <translation>Position:</translation>
    </message>
    <message>
        <source>幅:</source>
        <translation>Width:</translation>
    </message>
    <message>
        <source>背景の不透明度:</source>
        <translation>Background opacity:</translation>
    </message>
    <message>
        <source>走行の前後 3 秒</source>
        <translation>The runs with 3 s before and after</translation>
    </message>
    <message>
        <source>映像全体</source>
        <translation>The whole video</translation>
    </message>
    <message>
        <source>範囲:</source>
        <translation>Span:</translation>
    </message>
    <message>
        <source>圧縮:</source>
        <translation>Compression:</translation>
    </message>
    <message>
        <source>%1: the camera video holds no pictures</source>
        <translation>%1: the camera video holds no pictures</translation>
    </message>
    <message>
        <source>映像 %1 秒 / %2 秒&#x3000;走行 %3 秒</source>
        <translation>Video %1 s / %2 s   run %3 s</translation>
    </message>
    <message>
        <source>自動で合わせる</source>
        <translation>Sync automatically</translation>
    </message>
    <message>
        <source>自動の同期なし: %1</source>
        <translation>No automatic sync: %1</translation>
    </message>
    <message>
        <source>カメラの時計の UTC からの時差（現地時刻を UTC として記録するカメラが多い）</source>
        <translation>The camera clock's offset from UTC (many cameras record local time as UTC)</translation>
    </message>
</context>
<context>
    <name>TUnitsController</name>
    <message>
        <source>単位</source>
        <translation>Units</translation>
    </message>
</context>
</TS>
