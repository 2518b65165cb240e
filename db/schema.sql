-- The database shipped in the install directory as db/vemo.idf. The app copies it into private
-- storage on first run and from then on only reads USERS, reads TESTS and appends to TESTS.

-- One row per finished exercise attempt; a test id has as many rows as attempts.
CREATE TABLE TESTS (
  TestID TEXT,
  ID TEXT,
  Score TEXT,
  Date TEXT
);

-- Lets the score read take the last attempt of each test id without visiting the others.
CREATE INDEX TESTS_TestID ON TESTS (TestID);

-- Ships without a row: the user id stays null and the banner is the default one.
CREATE TABLE USERS (
  id INTEGER,
  banner TEXT
);
