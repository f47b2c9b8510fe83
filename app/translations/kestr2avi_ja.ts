<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja">
<context>
    <name>TAnalysisController</name>
    <message>
        <source>セクターラインを追加</source>
        <translation>セクターラインを追加</translation>
    </message>
    <message>
        <source>セクターをすべて消去</source>
        <translation>セクターをすべて消去</translation>
    </message>
    <message>
        <source>区間差の基準</source>
        <translation>区間差の基準</translation>
    </message>
    <message>
        <source>走行1</source>
        <translation>走行1</translation>
    </message>
    <message>
        <source>最速ラップ</source>
        <translation>最速ラップ</translation>
    </message>
    <message>
        <source>区間差グラフ</source>
        <translation>区間差グラフ</translation>
    </message>
    <message>
        <source>ミニセクター</source>
        <translation>ミニセクター</translation>
    </message>
    <message>
        <source>区間タイム表</source>
        <translation>区間タイム表</translation>
    </message>
    <message>
        <source>走行データを読み込んでから、走行1の軌跡をクリックしてください。</source>
        <translation>走行データを読み込んでから、走行1の軌跡をクリックしてください。</translation>
    </message>
    <message>
        <source>セクターラインは %1 本までです</source>
        <translation>セクターラインは %1 本までです</translation>
    </message>
    <message>
        <source>セクターラインの位置で走行1の軌跡をクリックしてください</source>
        <translation>セクターラインの位置で走行1の軌跡をクリックしてください</translation>
    </message>
    <message>
        <source>セクターライン %1 本</source>
        <translation>セクターライン %1 本</translation>
    </message>
</context>
<context>
    <name>TCompositeController</name>
    <message>
        <source>車載映像に重ねる…</source>
        <translation>車載映像に重ねる…</translation>
    </message>
    <message>
        <source>車載映像に重ねています… %1</source>
        <translation>車載映像に重ねています… %1</translation>
    </message>
    <message>
        <source>車載映像に重ねました（%1 コマ）</source>
        <translation>車載映像に重ねました（%1 コマ）</translation>
    </message>
    <message>
        <source>車載映像が %1 秒で終わるため、合成もそこで終わりました（走行は %2 秒まで続きます）。</source>
        <translation>車載映像が %1 秒で終わるため、合成もそこで終わりました（走行は %2 秒まで続きます）。</translation>
    </message>
</context>
<context>
    <name>TCompositeDialogs</name>
    <message>
        <source>車載映像を開く</source>
        <translation>車載映像を開く</translation>
    </message>
    <message>
        <source>重ねた映像の保存</source>
        <translation>重ねた映像の保存</translation>
    </message>
    <message>
        <source>MP4ファイル (*.mp4)</source>
        <translation>MP4ファイル (*.mp4)</translation>
    </message>
</context>
<context>
    <name>TCompressorDialog</name>
    <message>
        <source>Export quality</source>
        <translation>出力の画質に従う</translation>
    </message>
    <message>
        <source>Constant quality</source>
        <translation>一定の画質</translation>
    </message>
    <message>
        <source>Average bit rate</source>
        <translation>平均ビットレート</translation>
    </message>
    <message>
        <source>Rate control</source>
        <translation>レート制御</translation>
    </message>
    <message>
        <source>%1: %2 looks like the source; %3 is better</source>
        <translation>%1: %2 で元と見分けがつかない。%3 ほど良い</translation>
    </message>
    <message>
        <source>lower</source>
        <translation>小さい</translation>
    </message>
    <message>
        <source>higher</source>
        <translation>大きい</translation>
    </message>
    <message>
        <source> kbit/s</source>
        <translation> kbit/s</translation>
    </message>
    <message>
        <source>Bit rate</source>
        <translation>ビットレート</translation>
    </message>
    <message>
        <source>Preset</source>
        <translation>プリセット</translation>
    </message>
    <message>
        <source>One a second</source>
        <translation>1 秒に 1 枚</translation>
    </message>
    <message>
        <source> frames</source>
        <translation> フレーム</translation>
    </message>
    <message>
        <source>Key frame every</source>
        <translation>キーフレーム間隔</translation>
    </message>
    <message>
        <source>Thin coloured lines keep their colour only with 4:4:4 or RGB</source>
        <translation>細い色の線の色が保たれるのは 4:4:4 か RGB のときだけ</translation>
    </message>
    <message>
        <source>Chroma</source>
        <translation>色差</translation>
    </message>
    <message>
        <source>None: an AVI keeps no display times, so frames are stored in the order they are shown</source>
        <translation>なし: AVI は表示時刻を持たないため、フレームは表示順に格納される</translation>
    </message>
    <message>
        <source>B-frames</source>
        <translation>B フレーム</translation>
    </message>
</context>
<context>
    <name>TDialogs</name>
    <message>
        <source>走行データ|*.dtb</source>
        <translation>走行データ|*.dtb</translation>
    </message>
    <message>
        <source>コース図|*.pth</source>
        <translation>コース図|*.pth</translation>
    </message>
    <message>
        <source>AVIファイル|*.avi</source>
        <translation>AVIファイル|*.avi</translation>
    </message>
    <message>
        <source>他のロガーの記録 (*.gpx *.nmea *.nma *.nme *.log *.txt *.csv *.vbo *.fit *.mp4 *.mov *.lrv);;すべてのファイル (*)</source>
        <translation>他のロガーの記録 (*.gpx *.nmea *.nma *.nme *.log *.txt *.csv *.vbo *.fit *.mp4 *.mov *.lrv);;すべてのファイル (*)</translation>
    </message>
    <message>
        <source>出力が完了しました:
%1</source>
        <translation>出力が完了しました:
%1</translation>
    </message>
    <message>
        <source>フォルダを開く</source>
        <translation>フォルダを開く</translation>
    </message>
    <message>
        <source>再生</source>
        <translation>再生</translation>
    </message>
</context>
<context>
    <name>TEditController</name>
    <message>
        <source>編集(&amp;E)</source>
        <translation>編集(&amp;E)</translation>
    </message>
    <message>
        <source>走行の削除を元に戻す(&amp;U)</source>
        <translation>走行の削除を元に戻す(&amp;U)</translation>
    </message>
</context>
<context>
    <name>TFilesController</name>
    <message>
        <source>最近使ったファイル(&amp;M)</source>
        <translation>最近使ったファイル(&amp;M)</translation>
    </message>
    <message>
        <source>%1 が見つからないため、最近使ったファイルから外しました。</source>
        <translation>%1 が見つからないため、最近使ったファイルから外しました。</translation>
    </message>
    <message>
        <source>%1 は入力のファイル %2 です。出力には別の名前を付けてください。</source>
        <translation>%1 は入力のファイル %2 です。出力には別の名前を付けてください。</translation>
    </message>
    <message>
        <source>%1 個の走行を読み込みました。空きスロットがないため、残りの %2 個は読み込んでいません。</source>
        <translation>%1 個の走行を読み込みました。空きスロットがないため、残りの %2 個は読み込んでいません。</translation>
    </message>
    <message>
        <source>空きスロットがないため、走行を読み込んでいません。走行を削除してから読み込んでください。</source>
        <translation>空きスロットがないため、走行を読み込んでいません。走行を削除してから読み込んでください。</translation>
    </message>
</context>
<context>
    <name>TFormMain</name>
    <message>
        <source>終了(&amp;X)</source>
        <translation>終了(&amp;X)</translation>
    </message>
    <message>
        <source>ヘルプ(&amp;H)</source>
        <translation>ヘルプ(&amp;H)</translation>
    </message>
    <message>
        <source>キー操作(&amp;K)</source>
        <translation>キー操作(&amp;K)</translation>
    </message>
    <message>
        <source>ファイル(&amp;F)</source>
        <translation>ファイル(&amp;F)</translation>
    </message>
    <message>
        <source>表示(&amp;V)</source>
        <translation>表示(&amp;V)</translation>
    </message>
    <message>
        <source>出力(&amp;O)</source>
        <translation>出力(&amp;O)</translation>
    </message>
    <message>
        <source>走行データを読み込む(&amp;R)…</source>
        <translation>走行データを読み込む(&amp;R)…</translation>
    </message>
    <message>
        <source>走行データ読込</source>
        <translation>走行データ読込</translation>
    </message>
    <message>
        <source>削除</source>
        <translation>削除</translation>
    </message>
    <message>
        <source>ズームイン</source>
        <translation>ズームイン</translation>
    </message>
    <message>
        <source>ズームアウト</source>
        <translation>ズームアウト</translation>
    </message>
    <message>
        <source>減速区間表示／非表示</source>
        <translation>減速区間表示／非表示</translation>
    </message>
    <message>
        <source>コース図読込</source>
        <translation>コース図読込</translation>
    </message>
    <message>
        <source>コース図調整・右へ</source>
        <translation>コース図調整・右へ</translation>
    </message>
    <message>
        <source>コース図調整・左へ</source>
        <translation>コース図調整・左へ</translation>
    </message>
    <message>
        <source>コース図調整・下へ</source>
        <translation>コース図調整・下へ</translation>
    </message>
    <message>
        <source>コース図調整・上へ</source>
        <translation>コース図調整・上へ</translation>
    </message>
    <message>
        <source>ｘ1</source>
        <translation>ｘ1</translation>
    </message>
    <message>
        <source>ｘ2</source>
        <translation>ｘ2</translation>
    </message>
    <message>
        <source>ｘ4</source>
        <translation>ｘ4</translation>
    </message>
    <message>
        <source>ｘ8</source>
        <translation>ｘ8</translation>
    </message>
    <message>
        <source>再生速度</source>
        <translation>再生速度</translation>
    </message>
    <message>
        <source>圧縮の品質</source>
        <translation>圧縮の品質</translation>
    </message>
    <message>
        <source>圧縮プログラムの選択</source>
        <translation>圧縮プログラムの選択</translation>
    </message>
    <message>
        <source>設定</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>圧縮の設定</source>
        <translation>圧縮の設定</translation>
    </message>
    <message>
        <source>AVI出力</source>
        <translation>AVI出力</translation>
    </message>
    <message>
        <source>AVI ファイルに書き出す</source>
        <translation>AVI ファイルに書き出す</translation>
    </message>
    <message>
        <source>出力中です。出力を中止してウィンドウを閉じますか？</source>
        <translation>出力中です。出力を中止してウィンドウを閉じますか？</translation>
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
        <translation>Space: 再生／一時停止
← →: 1コマ戻る／進む
Home / End: 先頭へ／末尾へ
マウスホイール: ズーム
地図のクリック: その地点の時刻へ
Ctrl+O: 走行データを読み込む
Ctrl+Q: 終了
F1: このヘルプ</translation>
    </message>
    <message>
        <source>同じ名前の分割ファイルが既にあります。%1

置き換えますか？</source>
        <translation>同じ名前の分割ファイルが既にあります。%1

置き換えますか？</translation>
    </message>
    <message>
        <source>ビデオを %1 個のファイルに分けて書き出しました:</source>
        <translation>ビデオを %1 個のファイルに分けて書き出しました:</translation>
    </message>
    <message>
        <source>次のファイルはこのビデオの分割ファイルではないため、そのまま残しました:</source>
        <translation>次のファイルはこのビデオの分割ファイルではないため、そのまま残しました:</translation>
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
        <translation>表示言語は次回の起動から切り替わります。</translation>
    </message>
</context>
<context>
    <name>TLapListDialog</name>
    <message>
        <source>周回</source>
        <translation>周回</translation>
    </message>
    <message>
        <source>ラップタイム</source>
        <translation>ラップタイム</translation>
    </message>
    <message>
        <source>最高速度 %1</source>
        <translation>最高速度 %1</translation>
    </message>
</context>
<context>
    <name>TLapPlotWindow</name>
    <message>
        <source>区間差グラフ</source>
        <translation>区間差グラフ</translation>
    </message>
    <message>
        <source>区間差 (s, +は遅れ)</source>
        <translation>区間差 (s, +は遅れ)</translation>
    </message>
    <message>
        <source>速度 (%1)</source>
        <translation>速度 (%1)</translation>
    </message>
</context>
<context>
    <name>TMediaOptionsDialog</name>
    <message>
        <source>透過オーバーレイを出力</source>
        <translation>透過オーバーレイを出力</translation>
    </message>
    <message>
        <source>MP4 で出力</source>
        <translation>MP4 で出力</translation>
    </message>
    <message>
        <source>1〜240 フレーム／秒（例: 25, 29.97, 30000/1001）</source>
        <translation>1〜240 フレーム／秒（例: 25, 29.97, 30000/1001）</translation>
    </message>
    <message>
        <source>コーデック</source>
        <translation>コーデック</translation>
    </message>
    <message>
        <source>画質</source>
        <translation>画質</translation>
    </message>
    <message>
        <source>フレームレート</source>
        <translation>フレームレート</translation>
    </message>
</context>
<context>
    <name>TMessages</name>
    <message>
        <source>ファイルまたはフォルダがありません</source>
        <translation>ファイルまたはフォルダがありません</translation>
    </message>
    <message>
        <source>アクセスが拒否されました</source>
        <translation>アクセスが拒否されました</translation>
    </message>
    <message>
        <source>ディスクの空き容量がありません</source>
        <translation>ディスクの空き容量がありません</translation>
    </message>
    <message>
        <source>読み取り専用のファイルシステムです</source>
        <translation>読み取り専用のファイルシステムです</translation>
    </message>
    <message>
        <source>フォルダです</source>
        <translation>フォルダです</translation>
    </message>
    <message>
        <source>フォルダではありません</source>
        <translation>フォルダではありません</translation>
    </message>
    <message>
        <source>ファイルが大きすぎます</source>
        <translation>ファイルが大きすぎます</translation>
    </message>
    <message>
        <source>入出力エラーです</source>
        <translation>入出力エラーです</translation>
    </message>
    <message>
        <source>メモリを確保できません</source>
        <translation>メモリを確保できません</translation>
    </message>
    <message>
        <source>操作が許可されていません</source>
        <translation>操作が許可されていません</translation>
    </message>
    <message>
        <source>ファイルが既にあります</source>
        <translation>ファイルが既にあります</translation>
    </message>
    <message>
        <source>開いているファイルが多すぎます</source>
        <translation>開いているファイルが多すぎます</translation>
    </message>
    <message>
        <source>ファイル名が長すぎます</source>
        <translation>ファイル名が長すぎます</translation>
    </message>
    <message>
        <source>引数が正しくありません</source>
        <translation>引数が正しくありません</translation>
    </message>
    <message>
        <source>ディスクの使用量が上限を超えました</source>
        <translation>ディスクの使用量が上限を超えました</translation>
    </message>
    <message>
        <source>デバイスまたはリソースが使用中です</source>
        <translation>デバイスまたはリソースが使用中です</translation>
    </message>
    <message>
        <source>ファイルが使用中です</source>
        <translation>ファイルが使用中です</translation>
    </message>
    <message>
        <source>シンボリックリンクの階層が多すぎます</source>
        <translation>シンボリックリンクの階層が多すぎます</translation>
    </message>
    <message>
        <source>デバイスまたはアドレスがありません</source>
        <translation>デバイスまたはアドレスがありません</translation>
    </message>
    <message>
        <source>リソースが一時的に使えません</source>
        <translation>リソースが一時的に使えません</translation>
    </message>
    <message>
        <source>エラー %1</source>
        <translation>エラー %1</translation>
    </message>
    <message>
        <source>入力に不正なデータがあります</source>
        <translation>入力に不正なデータがあります</translation>
    </message>
    <message>
        <source>ファイルの終わりです</source>
        <translation>ファイルの終わりです</translation>
    </message>
    <message>
        <source>エンコーダが見つかりません</source>
        <translation>エンコーダが見つかりません</translation>
    </message>
    <message>
        <source>デコーダが見つかりません</source>
        <translation>デコーダが見つかりません</translation>
    </message>
    <message>
        <source>プロトコルが見つかりません</source>
        <translation>プロトコルが見つかりません</translation>
    </message>
    <message>
        <source>ストリームが見つかりません</source>
        <translation>ストリームが見つかりません</translation>
    </message>
    <message>
        <source>オプションが見つかりません</source>
        <translation>オプションが見つかりません</translation>
    </message>
    <message>
        <source>不明なエラーが起きました</source>
        <translation>不明なエラーが起きました</translation>
    </message>
    <message>
        <source>1 つの走行としてはサンプルが多すぎます（%1、上限 %2）</source>
        <translation>1 つの走行としてはサンプルが多すぎます（%1、上限 %2）</translation>
    </message>
    <message>
        <source>ファイルが途中で終わっています（読み込み中に短くなりました）</source>
        <translation>ファイルが途中で終わっています（読み込み中に短くなりました）</translation>
    </message>
    <message>
        <source>%1 サンプル分のメモリが足りません</source>
        <translation>%1 サンプル分のメモリが足りません</translation>
    </message>
    <message>
        <source>メモリが足りません</source>
        <translation>メモリが足りません</translation>
    </message>
    <message>
        <source>ファイル &quot;%1&quot; を開けません: %2</source>
        <translation>ファイル &quot;%1&quot; を開けません: %2</translation>
    </message>
    <message>
        <source>ファイル &quot;%1&quot; を読み込めません: %2</source>
        <translation>ファイル &quot;%1&quot; を読み込めません: %2</translation>
    </message>
    <message>
        <source>通常のファイルではありません</source>
        <translation>通常のファイルではありません</translation>
    </message>
    <message>
        <source>GPX、NMEA、RaceChrono CSV、VBOX、FIT、TrackAddict CSV、RaceRender CSV、GoPro の動画、.dtb のどのファイルでもありません（このプログラムが読み込める種類）</source>
        <translation>GPX、NMEA、RaceChrono CSV、VBOX、FIT、TrackAddict CSV、RaceRender CSV、GoPro の動画、.dtb のどのファイルでもありません（このプログラムが読み込める種類）</translation>
    </message>
    <message>
        <source>%1。%2のようです</source>
        <translation>%1。%2のようです</translation>
    </message>
    <message>
        <source>FIT のアクティビティファイル</source>
        <translation>FIT のアクティビティファイル</translation>
    </message>
    <message>
        <source>Excel のブック</source>
        <translation>Excel のブック</translation>
    </message>
    <message>
        <source>KMZ の地図</source>
        <translation>KMZ の地図</translation>
    </message>
    <message>
        <source>ZIP 圧縮ファイル</source>
        <translation>ZIP 圧縮ファイル</translation>
    </message>
    <message>
        <source>Excel のブック（または他の Office 文書）</source>
        <translation>Excel のブック（または他の Office 文書）</translation>
    </message>
    <message>
        <source>動画</source>
        <translation>動画</translation>
    </message>
    <message>
        <source>画像</source>
        <translation>画像</translation>
    </message>
    <message>
        <source>KML（時刻のない地図）</source>
        <translation>KML（時刻のない地図）</translation>
    </message>
    <message>
        <source>TCX のアクティビティファイル</source>
        <translation>TCX のアクティビティファイル</translation>
    </message>
    <message>
        <source>ファイルではありません</source>
        <translation>ファイルではありません</translation>
    </message>
    <message>
        <source>記録ファイルとしては大きすぎます（%1 MB、上限 %2 MB）</source>
        <translation>記録ファイルとしては大きすぎます（%1 MB、上限 %2 MB）</translation>
    </message>
    <message>
        <source>読み込むためのメモリが足りません</source>
        <translation>読み込むためのメモリが足りません</translation>
    </message>
    <message>
        <source>時刻と位置の使える点が 1 つしかないため、走行の時間を計れません</source>
        <translation>時刻と位置の使える点が 1 つしかないため、走行の時間を計れません</translation>
    </message>
    <message>
        <source>%1 点すべてが同じ時刻のため、走行の時間を計れません</source>
        <translation>%1 点すべてが同じ時刻のため、走行の時間を計れません</translation>
    </message>
    <message>
        <source>%2 点のうち %1 点が直前と同じ時刻のため、このファイルの時刻では走行の時間を計れません</source>
        <translation>%2 点のうち %1 点が直前と同じ時刻のため、このファイルの時刻では走行の時間を計れません</translation>
    </message>
    <message>
        <source>読めるデータ行がありません（%1 行を除外、最初は %2 行目）</source>
        <translation>読めるデータ行がありません（%1 行を除外、最初は %2 行目）</translation>
    </message>
    <message>
        <source>データ行がありません</source>
        <translation>データ行がありません</translation>
    </message>
    <message>
        <source>時刻と位置の使えるサンプルがありません</source>
        <translation>時刻と位置の使えるサンプルがありません</translation>
    </message>
    <message>
        <source>%1 行目: %2</source>
        <translation>%1 行目: %2</translation>
    </message>
    <message>
        <source>列に位置または時刻がありません（Time、Latitude、Longitude）</source>
        <translation>列に位置または時刻がありません（Time、Latitude、Longitude）</translation>
    </message>
    <message>
        <source>Time、Latitude、Longitude の見出し行がありません</source>
        <translation>Time、Latitude、Longitude の見出し行がありません</translation>
    </message>
    <message>
        <source>timestamp で始まる見出し行がありません</source>
        <translation>timestamp で始まる見出し行がありません</translation>
    </message>
    <message>
        <source>列に位置または時刻がありません（timestamp、latitude、longitude）</source>
        <translation>列に位置または時刻がありません（timestamp、latitude、longitude）</translation>
    </message>
    <message>
        <source>列名に time、lat、long のどれかがありません</source>
        <translation>列名に time、lat、long のどれかがありません</translation>
    </message>
    <message>
        <source>列名より前にデータがあります</source>
        <translation>列名より前にデータがあります</translation>
    </message>
    <message>
        <source>[column names] の節がありません</source>
        <translation>[column names] の節がありません</translation>
    </message>
    <message>
        <source>文が予期しない文字で終わっています（%1 文を除外）</source>
        <translation>文が予期しない文字で終わっています（%1 文を除外）</translation>
    </message>
    <message>
        <source>チェックサムの正しい文がありません（%1 文を除外、最初は %2 行目）</source>
        <translation>チェックサムの正しい文がありません（%1 文を除外、最初は %2 行目）</translation>
    </message>
    <message>
        <source>有効な測位がありません（無効な測位 %1 個）</source>
        <translation>有効な測位がありません（無効な測位 %1 個）</translation>
    </message>
    <message>
        <source>RMC または GGA の文がありません</source>
        <translation>RMC または GGA の文がありません</translation>
    </message>
    <message>
        <source>ファイルがエンティティを宣言しています（エンティティは読み込みません）</source>
        <translation>ファイルがエンティティを宣言しています（エンティティは読み込みません）</translation>
    </message>
    <message>
        <source>トラックポイントがありません</source>
        <translation>トラックポイントがありません</translation>
    </message>
    <message>
        <source>時刻のあるトラックポイントがありません（時刻のない点 %1 個）</source>
        <translation>時刻のあるトラックポイントがありません（時刻のない点 %1 個）</translation>
    </message>
    <message>
        <source>位置と時刻のあるトラックポイントがありません（%1 点、最初の不正な点は %2 行目で終わります）</source>
        <translation>位置と時刻のあるトラックポイントがありません（%1 点、最初の不正な点は %2 行目で終わります）</translation>
    </message>
    <message>
        <source>構文エラー</source>
        <translation>構文エラー</translation>
    </message>
    <message>
        <source>要素がありません</source>
        <translation>要素がありません</translation>
    </message>
    <message>
        <source>整形式ではありません（不正なトークン）</source>
        <translation>整形式ではありません（不正なトークン）</translation>
    </message>
    <message>
        <source>閉じていないトークンがあります</source>
        <translation>閉じていないトークンがあります</translation>
    </message>
    <message>
        <source>文字が途中で切れています</source>
        <translation>文字が途中で切れています</translation>
    </message>
    <message>
        <source>タグが対応していません</source>
        <translation>タグが対応していません</translation>
    </message>
    <message>
        <source>属性が重複しています</source>
        <translation>属性が重複しています</translation>
    </message>
    <message>
        <source>文書要素の後に余分なデータがあります</source>
        <translation>文書要素の後に余分なデータがあります</translation>
    </message>
    <message>
        <source>定義されていないエンティティです</source>
        <translation>定義されていないエンティティです</translation>
    </message>
    <message>
        <source>不明な文字コードです</source>
        <translation>不明な文字コードです</translation>
    </message>
    <message>
        <source>XML 宣言で指定された文字コードが正しくありません</source>
        <translation>XML 宣言で指定された文字コードが正しくありません</translation>
    </message>
    <message>
        <source>閉じていない CDATA セクションがあります</source>
        <translation>閉じていない CDATA セクションがあります</translation>
    </message>
    <message>
        <source>不正な文字番号を参照しています</source>
        <translation>不正な文字番号を参照しています</translation>
    </message>
    <message>
        <source>XML 宣言またはテキスト宣言がエンティティの先頭にありません</source>
        <translation>XML 宣言またはテキスト宣言がエンティティの先頭にありません</translation>
    </message>
    <message>
        <source>XML 宣言が整形式ではありません</source>
        <translation>XML 宣言が整形式ではありません</translation>
    </message>
    <message>
        <source>宣言されていない接頭辞です</source>
        <translation>宣言されていない接頭辞です</translation>
    </message>
    <message>
        <source>公開識別子に不正な文字があります</source>
        <translation>公開識別子に不正な文字があります</translation>
    </message>
    <message>
        <source>FIT ファイルではありません（FIT のヘッダがありません）</source>
        <translation>FIT ファイルではありません（FIT のヘッダがありません）</translation>
    </message>
    <message>
        <source>ヘッダの途中で切れています</source>
        <translation>ヘッダの途中で切れています</translation>
    </message>
    <message>
        <source>ヘッダが示す %2 バイトのうち %1 バイト目で切れています</source>
        <translation>ヘッダが示す %2 バイトのうち %1 バイト目で切れています</translation>
    </message>
    <message>
        <source>%2 バイト目: %1</source>
        <translation>%2 バイト目: %1</translation>
    </message>
    <message>
        <source>定義が途中で切れています</source>
        <translation>定義が途中で切れています</translation>
    </message>
    <message>
        <source>不明なバイト順です</source>
        <translation>不明なバイト順です</translation>
    </message>
    <message>
        <source>定義のないメッセージがあります</source>
        <translation>定義のないメッセージがあります</translation>
    </message>
    <message>
        <source>メッセージが途中で切れています</source>
        <translation>メッセージが途中で切れています</translation>
    </message>
    <message>
        <source>時刻と位置のあるレコードがありません</source>
        <translation>時刻と位置のあるレコードがありません</translation>
    </message>
    <message>
        <source>周回 %1 はありません（周回は %2 から %3）</source>
        <translation>周回 %1 はありません（周回は %2 から %3）</translation>
    </message>
    <message>
        <source>%1 周を選び、%2 周を読み込みました: 同時に表示できる走行は %3 つまでです</source>
        <translation>%1 周を選び、%2 周を読み込みました: 同時に表示できる走行は %3 つまでです</translation>
    </message>
    <message>
        <source>周回を走行にできませんでした</source>
        <translation>周回を走行にできませんでした</translation>
    </message>
    <message>
        <source>%1: %2、%3 点（%4 Hz）%5。修正: %6</source>
        <translation>%1: %2、%3 点（%4 Hz）%5。修正: %6</translation>
    </message>
    <message>
        <source>、スタート/フィニッシュラインがないため全体を読み込みました</source>
        <translation>、スタート/フィニッシュラインがないため全体を読み込みました</translation>
    </message>
    <message>
        <source>、%1では周回がないため全体を読み込みました</source>
        <translation>、%1では周回がないため全体を読み込みました</translation>
    </message>
    <message>
        <source>、%2で %1 周だけ、ベスト L%3 %4</source>
        <translation>、%2で %1 周だけ、ベスト L%3 %4</translation>
    </message>
    <message>
        <source>、%2で %1 周、ベスト L%3 %4</source>
        <translation>、%2で %1 周、ベスト L%3 %4</translation>
    </message>
    <message>
        <source>ファイルの周回番号</source>
        <translation>ファイルの周回番号</translation>
    </message>
    <message>
        <source>ファイルのスタートライン</source>
        <translation>ファイルのスタートライン</translation>
    </message>
    <message>
        <source>指定のライン</source>
        <translation>指定のライン</translation>
    </message>
    <message>
        <source>走行1のスタートライン</source>
        <translation>走行1のスタートライン</translation>
    </message>
    <message>
        <source>ラインなし</source>
        <translation>ラインなし</translation>
    </message>
    <message>
        <source>%1（軌跡がラインを 1 回しか通りません）</source>
        <translation>%1（軌跡がラインを 1 回しか通りません）</translation>
    </message>
    <message>
        <source>壊れた FIT ファイルのようです（ヘッダが壊れています）</source>
        <translation>壊れた FIT ファイルのようです（ヘッダが壊れています）</translation>
    </message>
    <message>
        <source>ファイルが空です</source>
        <translation>ファイルが空です</translation>
    </message>
    <message>
        <source>%1。ファイルが空です</source>
        <translation>%1。ファイルが空です</translation>
    </message>
    <message>
        <source>時刻と位置の使える %1 点（ファイルには %2 点）がすべて同じ時刻のため、走行の時間を計れません</source>
        <translation>時刻と位置の使える %1 点（ファイルには %2 点）がすべて同じ時刻のため、走行の時間を計れません</translation>
    </message>
    <message>
        <source>%1（軌跡はラインから %2 km の所を通ります）</source>
        <translation>%1（軌跡はラインから %2 km の所を通ります）</translation>
    </message>
    <message>
        <source>%1（%2 周はファイル自体のラップタイムで計時）</source>
        <translation>%1（%2 周はファイル自体のラップタイムで計時）</translation>
    </message>
    <message>
        <source>%1（周回の変わり目 %2 か所でファイルのスタートラインの通過が見つからないため、新しい周回の最初の点で区切りました）</source>
        <translation>%1（周回の変わり目 %2 か所でファイルのスタートラインの通過が見つからないため、新しい周回の最初の点で区切りました）</translation>
    </message>
    <message>
        <source>%1（ライン通過の間の %2 区間は時計が飛んでいるため周回にしません）</source>
        <translation>%1（ライン通過の間の %2 区間は時計が飛んでいるため周回にしません）</translation>
    </message>
    <message>
        <source>%1（軌跡はラインから %2 m の所を通ります）</source>
        <translation>%1（軌跡はラインから %2 m の所を通ります）</translation>
    </message>
    <message>
        <source>%1（軌跡はラインから %2 m の所を進行方向 %3 で通ります。ラインの向きは %4）</source>
        <translation>%1（軌跡はラインから %2 m の所を進行方向 %3 で通ります。ラインの向きは %4）</translation>
    </message>
    <message>
        <source>%1（軌跡はラインから %2 m の所を進行方向 %3 で通ります。ラインの向きは %4: 逆向き？）</source>
        <translation>%1（軌跡はラインから %2 m の所を進行方向 %3 で通ります。ラインの向きは %4: 逆向き？）</translation>
    </message>
    <message>
        <source>%1（ファイルの周回番号が重複するため、記録の順に番号を付けました）</source>
        <translation>%1（ファイルの周回番号が重複するため、記録の順に番号を付けました）</translation>
    </message>
    <message>
        <source>%1。ファイル自体の周回を使い、指定のラインは使いませんでした</source>
        <translation>%1。ファイル自体の周回を使い、指定のラインは使いませんでした</translation>
    </message>
    <message>
        <source>重複した時刻 %1 個をずらしました</source>
        <translation>重複した時刻 %1 個をずらしました</translation>
    </message>
    <message>
        <source>不正な文 %1 個を除外</source>
        <translation>不正な文 %1 個を除外</translation>
    </message>
    <message>
        <source>予期しない文字で終わる文 %1 個を除外</source>
        <translation>予期しない文字で終わる文 %1 個を除外</translation>
    </message>
    <message>
        <source>重複した行 %1 個を除外</source>
        <translation>重複した行 %1 個を除外</translation>
    </message>
    <message>
        <source>無効な測位 %1 個を除外</source>
        <translation>無効な測位 %1 個を除外</translation>
    </message>
    <message>
        <source>読めない点 %1 個を除外</source>
        <translation>読めない点 %1 個を除外</translation>
    </message>
    <message>
        <source>時刻のない点 %1 個を除外</source>
        <translation>時刻のない点 %1 個を除外</translation>
    </message>
    <message>
        <source>時刻の順でない点 %1 個を除外</source>
        <translation>時刻の順でない点 %1 個を除外</translation>
    </message>
    <message>
        <source>軌跡から大きく外れた点 %1 個を除外</source>
        <translation>軌跡から大きく外れた点 %1 個を除外</translation>
    </message>
    <message>
        <source>上限を超えた点 %1 個を除外</source>
        <translation>上限を超えた点 %1 個を除外</translation>
    </message>
    <message>
        <source>破損したテレメトリで失われた点 %1 個</source>
        <translation>破損したテレメトリで失われた点 %1 個</translation>
    </message>
    <message>
        <source>チェックサムが誤っていますが、そのまま読み込みました</source>
        <translation>チェックサムが誤っていますが、そのまま読み込みました</translation>
    </message>
    <message>
        <source>異常の手前まで読み込みました（%1）</source>
        <translation>異常の手前まで読み込みました（%1）</translation>
    </message>
    <message>
        <source>なし</source>
        <translation>なし</translation>
    </message>
    <message>
        <source>%1。チャプター %2</source>
        <translation>%1。チャプター %2</translation>
    </message>
    <message>
        <source>走行1に GPS の時刻がありません（.dtb の走行）</source>
        <translation>走行1に GPS の時刻がありません（.dtb の走行）</translation>
    </message>
    <message>
        <source>カメラの GPS の時刻では走行の位置を決められません</source>
        <translation>カメラの GPS の時刻では走行の位置を決められません</translation>
    </message>
    <message>
        <source>カメラの GPS</source>
        <translation>カメラの GPS</translation>
    </message>
    <message>
        <source>時計</source>
        <translation>時計</translation>
    </message>
    <message>
        <source>時計 + 速度の照合 %1</source>
        <translation>時計 + 速度の照合 %1</translation>
    </message>
    <message>
        <source>走行とカメラの速度が合わないため、時計だけで同期しました</source>
        <translation>走行とカメラの速度が合わないため、時計だけで同期しました</translation>
    </message>
    <message>
        <source>走行とカメラの速度が合わない（%1）ため、時計だけで同期しました</source>
        <translation>走行とカメラの速度が合わない（%1）ため、時計だけで同期しました</translation>
    </message>
    <message>
        <source>同期: %1 秒（%2）</source>
        <translation>同期: %1 秒（%2）</translation>
    </message>
    <message>
        <source>このプログラムで読める動画ファイルではありません（%1）</source>
        <translation>このプログラムで読める動画ファイルではありません（%1）</translation>
    </message>
    <message>
        <source>映像のストリームがありません</source>
        <translation>映像のストリームがありません</translation>
    </message>
    <message>
        <source>テレメトリを読み込めません（%1）</source>
        <translation>テレメトリを読み込めません（%1）</translation>
    </message>
    <message>
        <source>記録のチャプター %1 がありません（%2 はあります）</source>
        <translation>記録のチャプター %1 がありません（%2 はあります）</translation>
    </message>
    <message>
        <source>動画に GPS がありません（テレメトリに GPS のストリームがありません）</source>
        <translation>動画に GPS がありません（テレメトリに GPS のストリームがありません）</translation>
    </message>
    <message>
        <source>動画に GPS がありません（テレメトリのトラックがありません）</source>
        <translation>動画に GPS がありません（テレメトリのトラックがありません）</translation>
    </message>
    <message>
        <source>この動画ではカメラの GPS が一度も測位できていません</source>
        <translation>この動画ではカメラの GPS が一度も測位できていません</translation>
    </message>
    <message>
        <source>動画ではありません（通常のファイルではありません）</source>
        <translation>動画ではありません（通常のファイルではありません）</translation>
    </message>
    <message>
        <source>ファイルがありません</source>
        <translation>ファイルがありません</translation>
    </message>
    <message>
        <source>ストリームを読み込めません（%1）</source>
        <translation>ストリームを読み込めません（%1）</translation>
    </message>
    <message>
        <source>デコードできる映像のストリームがありません</source>
        <translation>デコードできる映像のストリームがありません</translation>
    </message>
    <message>
        <source>動画ではありません（静止画です）</source>
        <translation>動画ではありません（静止画です）</translation>
    </message>
    <message>
        <source>動画にコマの大きさがありません</source>
        <translation>動画にコマの大きさがありません</translation>
    </message>
    <message>
        <source>映像のデコーダを開けません（%1）</source>
        <translation>映像のデコーダを開けません（%1）</translation>
    </message>
    <message>
        <source>車載映像のファイルがありません</source>
        <translation>車載映像のファイルがありません</translation>
    </message>
    <message>
        <source>音声が最初のチャプター（%1）と異なります</source>
        <translation>音声が最初のチャプター（%1）と異なります</translation>
    </message>
    <message>
        <source>シークできません（%1）</source>
        <translation>シークできません（%1）</translation>
    </message>
    <message>
        <source>動画のコマに大きさがありません</source>
        <translation>動画のコマに大きさがありません</translation>
    </message>
    <message>
        <source>メモリ不足です</source>
        <translation>メモリ不足です</translation>
    </message>
    <message>
        <source>画素の形式 %1 を変換できません</source>
        <translation>画素の形式 %1 を変換できません</translation>
    </message>
    <message>
        <source>映像をデコードできません（%1）</source>
        <translation>映像をデコードできません（%1）</translation>
    </message>
    <message>
        <source>これ以上読み込めません（%1）</source>
        <translation>これ以上読み込めません（%1）</translation>
    </message>
    <message>
        <source>動画には %1 度の回転が指定されていますが、回転は 90 度単位だけのため、記録された向きのまま表示します</source>
        <translation>動画には %1 度の回転が指定されていますが、回転は 90 度単位だけのため、記録された向きのまま表示します</translation>
    </message>
    <message>
        <source>MP4 ファイルを用意できません</source>
        <translation>MP4 ファイルを用意できません</translation>
    </message>
    <message>
        <source>エンコーダ %1 がありません</source>
        <translation>エンコーダ %1 がありません</translation>
    </message>
    <message>
        <source>エンコーダ %1 を開けません</source>
        <translation>エンコーダ %1 を開けません</translation>
    </message>
    <message>
        <source>映像のストリームを追加できません</source>
        <translation>映像のストリームを追加できません</translation>
    </message>
    <message>
        <source>音声のストリームを追加できません</source>
        <translation>音声のストリームを追加できません</translation>
    </message>
    <message>
        <source>音声（%1）を AAC に変換できません</source>
        <translation>音声（%1）を AAC に変換できません</translation>
    </message>
    <message>
        <source>音声のデコーダを開けません</source>
        <translation>音声のデコーダを開けません</translation>
    </message>
    <message>
        <source>AAC エンコーダを開けません</source>
        <translation>AAC エンコーダを開けません</translation>
    </message>
    <message>
        <source>作成できません</source>
        <translation>作成できません</translation>
    </message>
    <message>
        <source>ファイルのヘッダを書き込めません</source>
        <translation>ファイルのヘッダを書き込めません</translation>
    </message>
    <message>
        <source>出力は閉じられています</source>
        <translation>出力は閉じられています</translation>
    </message>
    <message>
        <source>映像のエンコーダが失敗しました</source>
        <translation>映像のエンコーダが失敗しました</translation>
    </message>
    <message>
        <source>映像を書き込めません</source>
        <translation>映像を書き込めません</translation>
    </message>
    <message>
        <source>AAC エンコーダが失敗しました</source>
        <translation>AAC エンコーダが失敗しました</translation>
    </message>
    <message>
        <source>音声を書き込めません</source>
        <translation>音声を書き込めません</translation>
    </message>
    <message>
        <source>音声をデコードできません</source>
        <translation>音声をデコードできません</translation>
    </message>
    <message>
        <source>音声を変換できません</source>
        <translation>音声を変換できません</translation>
    </message>
    <message>
        <source>何も書き込まれませんでした</source>
        <translation>何も書き込まれませんでした</translation>
    </message>
    <message>
        <source>書き込むコマがありません</source>
        <translation>書き込むコマがありません</translation>
    </message>
    <message>
        <source>ファイルを完成できません</source>
        <translation>ファイルを完成できません</translation>
    </message>
    <message>
        <source>所定の場所に置けません: %1</source>
        <translation>所定の場所に置けません: %1</translation>
    </message>
    <message>
        <source>コマの大きさを変えられません</source>
        <translation>コマの大きさを変えられません</translation>
    </message>
    <message>
        <source>表示する走行がありません</source>
        <translation>表示する走行がありません</translation>
    </message>
    <message>
        <source>車載映像（%1 本）が走行（%2 本）より多くあります</source>
        <translation>車載映像（%1 本）が走行（%2 本）より多くあります</translation>
    </message>
    <message>
        <source>走行1（基準）には車載映像が必要です</source>
        <translation>走行1（基準）には車載映像が必要です</translation>
    </message>
    <message>
        <source>画面の大きさは幅 %1〜%2、高さ %3〜%4 の偶数にしてください</source>
        <translation>画面の大きさは幅 %1〜%2、高さ %3〜%4 の偶数にしてください</translation>
    </message>
    <message>
        <source>車載映像は %1 本までです</source>
        <translation>車載映像は %1 本までです</translation>
    </message>
    <message>
        <source>この走行（%1 秒から %2 秒間）が車載映像（0〜%3 秒）の範囲の外にあります。同期を確かめてください</source>
        <translation>この走行（%1 秒から %2 秒間）が車載映像（0〜%3 秒）の範囲の外にあります。同期を確かめてください</translation>
    </message>
    <message>
        <source>走行が長すぎて 1 本の動画にできません</source>
        <translation>走行が長すぎて 1 本の動画にできません</translation>
    </message>
    <message>
        <source>車載映像に重ねる走行がありません</source>
        <translation>車載映像に重ねる走行がありません</translation>
    </message>
    <message>
        <source>走行（%1 秒から %2 秒間）が車載映像（0〜%3 秒）の範囲の外にあります。同期を確かめてください</source>
        <translation>走行（%1 秒から %2 秒間）が車載映像（0〜%3 秒）の範囲の外にあります。同期を確かめてください</translation>
    </message>
    <message>
        <source>車載映像にコマがありません</source>
        <translation>車載映像にコマがありません</translation>
    </message>
    <message>
        <source>走行の範囲の車載映像にコマがありません</source>
        <translation>走行の範囲の車載映像にコマがありません</translation>
    </message>
    <message>
        <source>車載映像が %2 秒のうち %1 秒で終わっています（読み込み中に切り詰められたか削除されました）</source>
        <translation>車載映像が %2 秒のうち %1 秒で終わっています（読み込み中に切り詰められたか削除されました）</translation>
    </message>
    <message>
        <source>車載映像が %1 秒で終わります。走行%2は %3 秒まで続くため、その枠は最後のコマのままになります</source>
        <translation>車載映像が %1 秒で終わります。走行%2は %3 秒まで続くため、その枠は最後のコマのままになります</translation>
    </message>
    <message>
        <source>このピクセル形式には対応していません</source>
        <translation>このピクセル形式には対応していません</translation>
    </message>
    <message>
        <source>%1 の圧縮形式がありません</source>
        <translation>%1 の圧縮形式がありません</translation>
    </message>
    <message>
        <source>%1 はこのような以前のビデオの分割ファイルではないため、そのまま残し、ビデオは書き出しませんでした</source>
        <translation>%1 はこのような以前のビデオの分割ファイルではないため、そのまま残し、ビデオは書き出しませんでした</translation>
    </message>
    <message>
        <source>AVI ビデオファイルを作成できませんでした: %1</source>
        <translation>AVI ビデオファイルを作成できませんでした: %1</translation>
    </message>
    <message>
        <source>フレームを追加できませんでした: %1</source>
        <translation>フレームを追加できませんでした: %1</translation>
    </message>
    <message>
        <source>AVI ビデオファイルを完成できませんでした: %1</source>
        <translation>AVI ビデオファイルを完成できませんでした: %1</translation>
    </message>
    <message>
        <source>%1 を削除できませんでした。ファイルが使用中かもしれません。フォルダを開いている場合は閉じてください</source>
        <translation>%1 を削除できませんでした。ファイルが使用中かもしれません。フォルダを開いている場合は閉じてください</translation>
    </message>
    <message>
        <source>AVI ビデオファイル %1 を作成できませんでした: %2</source>
        <translation>AVI ビデオファイル %1 を作成できませんでした: %2</translation>
    </message>
    <message>
        <source>AVI ビデオストリームを作成できませんでした</source>
        <translation>AVI ビデオストリームを作成できませんでした</translation>
    </message>
    <message>
        <source>圧縮ストリームを作成できませんでした</source>
        <translation>圧縮ストリームを作成できませんでした</translation>
    </message>
    <message>
        <source>AVI ストリームの形式を設定できませんでした</source>
        <translation>AVI ストリームの形式を設定できませんでした</translation>
    </message>
    <message>
        <source>ビットマップの情報を取得できませんでした</source>
        <translation>ビットマップの情報を取得できませんでした</translation>
    </message>
    <message>
        <source>フレームを追加できませんでした。エラー: %1（%2）</source>
        <translation>フレームを追加できませんでした。エラー: %1（%2）</translation>
    </message>
    <message>
        <source>AVI ビデオファイル %1 を完成できませんでした。エラー: %2（%3）</source>
        <translation>AVI ビデオファイル %1 を完成できませんでした。エラー: %2（%3）</translation>
    </message>
    <message>
        <source>ビデオの形式はファイルの拡張子で決まります: .avi（圧縮形式の一覧）、.mp4（H.264 または HEVC）、.mov（透過: QuickTime Animation、ProRes 4444 または PNG）、.webm（透過 VP9）</source>
        <translation>ビデオの形式はファイルの拡張子で決まります: .avi（圧縮形式の一覧）、.mp4（H.264 または HEVC）、.mov（透過: QuickTime Animation、ProRes 4444 または PNG）、.webm（透過 VP9）</translation>
    </message>
    <message>
        <source>%1 は %2 ファイルには書き込めません（%3）</source>
        <translation>%1 は %2 ファイルには書き込めません（%3）</translation>
    </message>
    <message>
        <source>%1 x %2 ピクセルのフレームは書き込めません</source>
        <translation>%1 x %2 ピクセルのフレームは書き込めません</translation>
    </message>
    <message>
        <source>%1 エンコーダがインストールされていません（FFmpeg の libavcodec）</source>
        <translation>%1 エンコーダがインストールされていません（FFmpeg の libavcodec）</translation>
    </message>
    <message>
        <source>ビデオファイル %1 を作成できませんでした: %2</source>
        <translation>ビデオファイル %1 を作成できませんでした: %2</translation>
    </message>
    <message>
        <source>%1 のビデオストリームを作成できませんでした</source>
        <translation>%1 のビデオストリームを作成できませんでした</translation>
    </message>
    <message>
        <source>%1 エンコーダを開けませんでした: %2</source>
        <translation>%1 エンコーダを開けませんでした: %2</translation>
    </message>
    <message>
        <source>ビデオストリームの形式を設定できませんでした: %1</source>
        <translation>ビデオストリームの形式を設定できませんでした: %1</translation>
    </message>
    <message>
        <source>%1 のヘッダを書き込めませんでした: %2</source>
        <translation>%1 のヘッダを書き込めませんでした: %2</translation>
    </message>
    <message>
        <source>%1 のピクセル変換を用意できませんでした</source>
        <translation>%1 のピクセル変換を用意できませんでした</translation>
    </message>
    <message>
        <source>%1 のフレームのためのメモリが足りません</source>
        <translation>%1 のフレームのためのメモリが足りません</translation>
    </message>
    <message>
        <source>%2 のフレーム %1 は %3 x %4 ピクセルですが、ビデオは %5 x %6 です</source>
        <translation>%2 のフレーム %1 は %3 x %4 ピクセルですが、ビデオは %5 x %6 です</translation>
    </message>
    <message>
        <source>%1 のフレーム %2 の後にフレームを追加できませんでした: %3</source>
        <translation>%1 のフレーム %2 の後にフレームを追加できませんでした: %3</translation>
    </message>
    <message>
        <source>%1 を完成できませんでした: %2</source>
        <translation>%1 を完成できませんでした: %2</translation>
    </message>
    <message>
        <source>それはフォルダです</source>
        <translation>それはフォルダです</translation>
    </message>
    <message>
        <source>それは通常のファイルではありません</source>
        <translation>それは通常のファイルではありません</translation>
    </message>
    <message>
        <source>%1 を置き換えられませんでした: %2</source>
        <translation>%1 を置き換えられませんでした: %2</translation>
    </message>
    <message>
        <source>%1 を完成できません: %2</source>
        <translation>%1 を完成できません: %2</translation>
    </message>
    <message>
        <source>以前のビデオの分割ファイル %1 を削除できませんでした: %2</source>
        <translation>以前のビデオの分割ファイル %1 を削除できませんでした: %2</translation>
    </message>
    <message>
        <source>%1 x %2 ピクセルのフレームは書き込めません: 幅と高さは 2 以上の偶数にしてください</source>
        <translation>%1 x %2 ピクセルのフレームは書き込めません: 幅と高さは 2 以上の偶数にしてください</translation>
    </message>
    <message>
        <source>%1 x %2 ピクセルのフレームは書き込めません: AVI ファイルには大きすぎます</source>
        <translation>%1 x %2 ピクセルのフレームは書き込めません: AVI ファイルには大きすぎます</translation>
    </message>
    <message>
        <source>%1 のチャンクの索引を確保できません</source>
        <translation>%1 のチャンクの索引を確保できません</translation>
    </message>
    <message>
        <source>%1 のフレームバッファを確保できません</source>
        <translation>%1 のフレームバッファを確保できません</translation>
    </message>
    <message>
        <source>%1 を置き換えられません: %2</source>
        <translation>%1 を置き換えられません: %2</translation>
    </message>
    <message>
        <source>%1 を作成できません: %2</source>
        <translation>%1 を作成できません: %2</translation>
    </message>
    <message>
        <source>%1 のヘッダを書き込めません: %2</source>
        <translation>%1 のヘッダを書き込めません: %2</translation>
    </message>
    <message>
        <source>%1 x %2 ピクセルのフレームを %4 x %5 の %3 に追加できません</source>
        <translation>%1 x %2 ピクセルのフレームを %4 x %5 の %3 に追加できません</translation>
    </message>
    <message>
        <source>%1 にフレームを追加できません: チャンクの索引がいっぱいです: %2</source>
        <translation>%1 にフレームを追加できません: チャンクの索引がいっぱいです: %2</translation>
    </message>
    <message>
        <source>%1 にフレームを書き込めません: %2</source>
        <translation>%1 にフレームを書き込めません: %2</translation>
    </message>
    <message>
        <source>%1 の索引を書き込めません: %2</source>
        <translation>%1 の索引を書き込めません: %2</translation>
    </message>
    <message>
        <source>%1 のヘッダを完成できません: %2</source>
        <translation>%1 のヘッダを完成できません: %2</translation>
    </message>
    <message>
        <source>%1（%2）</source>
        <translation>%1（%2）</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>、</source>
        <translation>、</translation>
    </message>
    <message>
        <source>。</source>
        <translation>。</translation>
    </message>
    <message>
        <source>不明なエラー %1</source>
        <translation>不明なエラー %1</translation>
    </message>
    <message>
        <source>ビットマップのヘッダとピクセルを取得できませんでした。エラー: %1</source>
        <translation>ビットマップのヘッダとピクセルを取得できませんでした。エラー: %1</translation>
    </message>
    <message>
        <source>WavFileName には拡張子 .wav のファイルを指定してください</source>
        <translation>WavFileName には拡張子 .wav のファイルを指定してください</translation>
    </message>
    <message>
        <source>ビデオが初期化されていません。</source>
        <translation>ビデオが初期化されていません。</translation>
    </message>
    <message>
        <source>ビデオが完了していません</source>
        <translation>ビデオが完了していません</translation>
    </message>
    <message>
        <source>フレームを書き込む前にビデオを開いてください</source>
        <translation>フレームを書き込む前にビデオを開いてください</translation>
    </message>
</context>
<context>
    <name>TOutputChoice</name>
    <message>
        <source>透過 MOV (*.mov);;透過 WebM (*.webm)</source>
        <translation>透過 MOV (*.mov);;透過 WebM (*.webm)</translation>
    </message>
    <message>
        <source>最高画質</source>
        <translation>最高画質</translation>
    </message>
    <message>
        <source>高画質</source>
        <translation>高画質</translation>
    </message>
    <message>
        <source>標準画質</source>
        <translation>標準画質</translation>
    </message>
    <message>
        <source>低画質</source>
        <translation>低画質</translation>
    </message>
    <message>
        <source>最低画質</source>
        <translation>最低画質</translation>
    </message>
</context>
<context>
    <name>TOutputController</name>
    <message>
        <source>MP4 で出力…</source>
        <translation>MP4 で出力…</translation>
    </message>
    <message>
        <source>透過オーバーレイを出力…</source>
        <translation>透過オーバーレイを出力…</translation>
    </message>
</context>
<context>
    <name>TPlaybackController</name>
    <message>
        <source>再生／一時停止</source>
        <translation>再生／一時停止</translation>
    </message>
    <message>
        <source>再生位置</source>
        <translation>再生位置</translation>
    </message>
    <message>
        <source>1コマ戻る</source>
        <translation>1コマ戻る</translation>
    </message>
    <message>
        <source>1コマ進む</source>
        <translation>1コマ進む</translation>
    </message>
    <message>
        <source>先頭へ</source>
        <translation>先頭へ</translation>
    </message>
    <message>
        <source>末尾へ</source>
        <translation>末尾へ</translation>
    </message>
    <message>
        <source>区間差を表示</source>
        <translation>区間差を表示</translation>
    </message>
</context>
<context>
    <name>TProgressController</name>
    <message>
        <source>出力の進み具合と残り時間</source>
        <translation>出力の進み具合と残り時間</translation>
    </message>
    <message>
        <source>出力を中止（書きかけのファイルは残しません）</source>
        <translation>出力を中止（書きかけのファイルは残しません）</translation>
    </message>
    <message>
        <source>残り時間を計算中</source>
        <translation>残り時間を計算中</translation>
    </message>
    <message>
        <source>残り %1:%2</source>
        <translation>残り %1:%2</translation>
    </message>
</context>
<context>
    <name>TSectorTableWindow</name>
    <message>
        <source>区間タイム表</source>
        <translation>区間タイム表</translation>
    </message>
    <message>
        <source>ラップ</source>
        <translation>ラップ</translation>
    </message>
    <message>
        <source>S%1</source>
        <translation>S%1</translation>
    </message>
    <message>
        <source>理論ベストとの差</source>
        <translation>理論ベストとの差</translation>
    </message>
    <message>
        <source>この区間のベスト</source>
        <translation>この区間のベスト</translation>
    </message>
    <message>
        <source>理論ベスト</source>
        <translation>理論ベスト</translation>
    </message>
</context>
<context>
    <name>TSessionsController</name>
    <message>
        <source>全体</source>
        <translation>全体</translation>
    </message>
    <message>
        <source>他のロガーの記録を読み込む…</source>
        <translation>他のロガーの記録を読み込む…</translation>
    </message>
    <message>
        <source>スタート/フィニッシュラインを設定（走行1の軌跡をクリック）</source>
        <translation>スタート/フィニッシュラインを設定（走行1の軌跡をクリック）</translation>
    </message>
    <message>
        <source>%1: the lap could not be loaded</source>
        <translation>%1: 周回を読み込めませんでした</translation>
    </message>
    <message>
        <source>走行データを読み込んでから、走行1の軌跡をクリックしてください。</source>
        <translation>走行データを読み込んでから、走行1の軌跡をクリックしてください。</translation>
    </message>
    <message>
        <source>スタート/フィニッシュラインの位置で走行1の軌跡をクリックしてください</source>
        <translation>スタート/フィニッシュラインの位置で走行1の軌跡をクリックしてください</translation>
    </message>
    <message>
        <source>スタート/フィニッシュライン: %1, %2 進行方向 %3°</source>
        <translation>スタート/フィニッシュライン: %1, %2 進行方向 %3°</translation>
    </message>
</context>
<context>
    <name>TSideBySideController</name>
    <message>
        <source>車載映像を並べて比較…</source>
        <translation>車載映像を並べて比較…</translation>
    </message>
    <message>
        <source>車載映像を並べています… %1</source>
        <translation>車載映像を並べています… %1</translation>
    </message>
    <message>
        <source>並べて比較するには、走行データを2つ以上読み込んでください。</source>
        <translation>並べて比較するには、走行データを2つ以上読み込んでください。</translation>
    </message>
    <message>
        <source>車載映像を並べました（%1 コマ）</source>
        <translation>車載映像を並べました（%1 コマ）</translation>
    </message>
</context>
<context>
    <name>TSideBySideDialog</name>
    <message>
        <source>車載映像を並べて比較</source>
        <translation>車載映像を並べて比較</translation>
    </message>
    <message>
        <source>走行</source>
        <translation>走行</translation>
    </message>
    <message>
        <source>車載映像</source>
        <translation>車載映像</translation>
    </message>
    <message>
        <source>同期（秒）</source>
        <translation>同期（秒）</translation>
    </message>
    <message>
        <source>なし</source>
        <translation>なし</translation>
    </message>
    <message>
        <source>映像…</source>
        <translation>映像…</translation>
    </message>
    <message>
        <source>外す</source>
        <translation>外す</translation>
    </message>
    <message>
        <source>同期…</source>
        <translation>同期…</translation>
    </message>
    <message>
        <source>揃え方</source>
        <translation>揃え方</translation>
    </message>
    <message>
        <source>時間（各ラップのスタートから）</source>
        <translation>時間（各ラップのスタートから）</translation>
    </message>
    <message>
        <source>場所（基準の走行と同じ地点）</source>
        <translation>場所（基準の走行と同じ地点）</translation>
    </message>
    <message>
        <source>大きさ</source>
        <translation>大きさ</translation>
    </message>
    <message>
        <source>出力…</source>
        <translation>出力…</translation>
    </message>
    <message>
        <source>自動（%1）</source>
        <translation>自動（%1）</translation>
    </message>
    <message>
        <source>同期を合わせてください</source>
        <translation>同期を合わせてください</translation>
    </message>
    <message>
        <source>同期ダイアログで設定</source>
        <translation>同期ダイアログで設定</translation>
    </message>
    <message>
        <source>音声とコマ数は基準の走行（%1）の映像から取ります。</source>
        <translation>音声とコマ数は基準の走行（%1）の映像から取ります。</translation>
    </message>
    <message>
        <source>基準の走行（1番目）を含め、2〜4本の車載映像を選んでください。</source>
        <translation>基準の走行（1番目）を含め、2〜4本の車載映像を選んでください。</translation>
    </message>
</context>
<context>
    <name>TSyncDialog</name>
    <message>
        <source>右下</source>
        <translation>右下</translation>
    </message>
    <message>
        <source>左下</source>
        <translation>左下</translation>
    </message>
    <message>
        <source>右上</source>
        <translation>右上</translation>
    </message>
    <message>
        <source>左上</source>
        <translation>左上</translation>
    </message>
    <message>
        <source>全面（背景透過）</source>
        <translation>全面（背景透過）</translation>
    </message>
    <message>
        <source>車載映像との同期</source>
        <translation>車載映像との同期</translation>
    </message>
    <message>
        <source> 秒</source>
        <translation> 秒</translation>
    </message>
    <message>
        <source>走行の 0 秒に当たる車載映像の時刻</source>
        <translation>走行の 0 秒に当たる車載映像の時刻</translation>
    </message>
    <message>
        <source>この瞬間をスタートに合わせる</source>
        <translation>この瞬間をスタートに合わせる</translation>
    </message>
    <message>
        <source>同期:</source>
        <translation>同期:</translation>
    </message>
    <message>
        <source> 時間</source>
        <translation> 時間</translation>
    </message>
    <message>
        <source>カメラの時計:</source>
        <translation>カメラの時計:</translation>
    </message>
    <message>
        <source>位置:</source>
        <translation>位置:</translation>
    </message>
    <message>
        <source>幅:</source>
        <translation>幅:</translation>
    </message>
    <message>
        <source>背景の不透明度:</source>
        <translation>背景の不透明度:</translation>
    </message>
    <message>
        <source>走行の前後 3 秒</source>
        <translation>走行の前後 3 秒</translation>
    </message>
    <message>
        <source>映像全体</source>
        <translation>映像全体</translation>
    </message>
    <message>
        <source>範囲:</source>
        <translation>範囲:</translation>
    </message>
    <message>
        <source>圧縮:</source>
        <translation>圧縮:</translation>
    </message>
    <message>
        <source>%1: the camera video holds no pictures</source>
        <translation>%1: 車載映像に画像がありません</translation>
    </message>
    <message>
        <source>映像 %1 秒 / %2 秒&#x3000;走行 %3 秒</source>
        <translation>映像 %1 秒 / %2 秒&#x3000;走行 %3 秒</translation>
    </message>
    <message>
        <source>自動で合わせる</source>
        <translation>自動で合わせる</translation>
    </message>
    <message>
        <source>自動の同期なし: %1</source>
        <translation>自動の同期なし: %1</translation>
    </message>
    <message>
        <source>カメラの時計の UTC からの時差（現地時刻を UTC として記録するカメラが多い）</source>
        <translation>カメラの時計の UTC からの時差（現地時刻を UTC として記録するカメラが多い）</translation>
    </message>
</context>
<context>
    <name>TUnitsController</name>
    <message>
        <source>単位</source>
        <translation>単位</translation>
    </message>
</context>
</TS>
