<?php
// The report card's post, received as a school's web host would: the same checks as
// grade6-server's (a known grade, 92 values 0 to 4, an id of 1 to 64 bytes of UTF-8 without
// control characters, a body of at most 16 KiB, form-encoded) and one insert with PDO into the
// same table, committed before the answer. G6_DSN names the database.
header('Content-Type: application/x-www-form-urlencoded');
function refuse($status) { http_response_code($status); echo 'result=refused'; exit; }
if ($_SERVER['REQUEST_METHOD'] !== 'POST') refuse(405);
if ((int)($_SERVER['CONTENT_LENGTH'] ?? 0) > 16384) refuse(400);
$type = strtolower(trim(explode(';', $_SERVER['CONTENT_TYPE'] ?? '')[0]));
if ($type !== 'application/x-www-form-urlencoded') refuse(400);
$id = $_POST['id1'] ?? null;
$kar = $_POST['kar1'] ?? null;
$grade = $_POST['grade1'] ?? null;
if ($grade !== 'grd06') refuse(400);
if (!is_string($kar) || !preg_match('/^[0-4](,[0-4]){91}$/D', $kar)) refuse(400);
if (!is_string($id) || $id === '' || strlen($id) > 64 || preg_match('//u', $id) !== 1
    || preg_match('/[\x00-\x1F\x7F]|\xC2[\x80-\x9F]/', $id)) refuse(400);

$dsn = getenv('G6_DSN');
$pdo = new PDO($dsn, null, null, [PDO::ATTR_PERSISTENT => true,
                                  PDO::ATTR_ERRMODE => PDO::ERRMODE_EXCEPTION]);
if (str_starts_with($dsn, 'sqlite:')) {
  // The same durability as grade6-server's: the log synced at every commit.
  $pdo->exec('PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA busy_timeout=10000');
}
$insert = $pdo->prepare('INSERT INTO reports (received_ms, pupil_id, grade, kar, remote) VALUES (?, ?, ?, ?, ?)');
$insert->execute([(int)(microtime(true) * 1000), $id === 'null' ? null : $id, $grade, $kar,
                  $_SERVER['REMOTE_ADDR'] ?? '']);
echo 'result=ok';
